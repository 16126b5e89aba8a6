// A printer's answer to one command as the tools read it: the bytes that came back, and whether the printer
// accepted the command (the answer ends with ACK).
#pragma once

#include <string>
#include <string_view>

#include "win/types.h"

namespace cardprops {

struct Reply {
  bool answered = false;  // the request succeeded
  std::string bytes;      // what came back, at most the room given

  bool Accepted() const;          // answered, not empty, ending with ACK
  std::string Text() const;       // the bytes without the final ACK, when accepted; else ""
};

// On the channel printer handle.
Reply AskChannel(std::string_view command, DWORD room);
// On the printer named by the device page (the channel handle when there is none).
Reply AskNamedPrinter(std::string_view command, DWORD room);
// On a printer the caller opened.
Reply AskOpenedPrinter(HANDLE printer, std::string_view command, DWORD room);

// The printer named by the device page's record, opened with full access for one operation.
class OpenedPrinter {
 public:
  OpenedPrinter();
  ~OpenedPrinter();
  OpenedPrinter(const OpenedPrinter&) = delete;
  OpenedPrinter& operator=(const OpenedPrinter&) = delete;
  HANDLE Handle() const { return handle_; }
  bool Opened() const { return handle_ != nullptr; }

 private:
  HANDLE handle_ = nullptr;
};

}  // namespace cardprops
