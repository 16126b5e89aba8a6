// An open spooler printer handle for the length of a command, and the printer's name.
#pragma once

#include <string>

#include "win/spooler.h"

namespace cardprint {

class PrinterConnection {
 public:
  PrinterConnection() = default;
  ~PrinterConnection();
  PrinterConnection(const PrinterConnection&) = delete;
  PrinterConnection& operator=(const PrinterConnection&) = delete;

  // name "" = the root's default printer, found in any case; name() is then the name it is stored by. false
  // with a reason when the spooler does not know it.
  bool Open(const std::string& name, std::string* error);
  HANDLE handle() const { return handle_; }
  const std::string& name() const { return name_; }
  std::u16string wideName() const;

 private:
  HANDLE handle_ = nullptr;
  std::string name_;
};

// The last error of the calling thread, as text ("error 1801").
std::string LastErrorText();

}  // namespace cardprint
