/*
 * Sends one command to a printer and packs what comes back into a Reply. The three Ask functions
 * differ in how the printer is reached; each gives the request a zeroed buffer of `room` bytes and
 * passes the outcome to Collect. OpenedPrinter supplies the handle for AskOpenedPrinter and closes
 * it when it goes out of scope.
 */
#include "common/wide_string.h"
#include "ui/tools/printer_reply.h"

#include <algorithm>
#include <vector>

#include "common/printer_commands.h"
#include "ui/channel/printer_channel.h"
#include "ui/tools/device_sheet_state.h"
#include "win/spooler.h"
#include "common/wide_string.h"

namespace cardprops {
namespace {

using RequestCall = bool (*)(Request&, BYTE*, DWORD, DWORD*);

Reply Collect(bool answered, const std::vector<BYTE>& answer, DWORD count) {
  Reply reply;
  reply.answered = answered;
  if (answered) {
    // The reported count is capped at the buffer size, so the copy can't run past the answer. Zero
    // bytes inside the answer are kept, as the length is explicit.
    count = std::min<DWORD>(count, static_cast<DWORD>(answer.size()));
    reply.bytes.assign(reinterpret_cast<const char*>(answer.data()), count);
  }
  return reply;
}

Reply Ask(RequestCall call, std::string_view command, DWORD room) {
  std::vector<BYTE> answer(room, 0);
  DWORD count = 0;
  Request request = CommandRequest(command);
  bool answered = call(request, answer.data(), room, &count);
  return Collect(answered, answer, count);
}

}  // namespace

bool Reply::Accepted() const { return answered && !bytes.empty() && bytes.back() == card::kAck; }

std::string Reply::Text() const { return Accepted() ? bytes.substr(0, bytes.size() - 1) : std::string(); }

Reply AskChannel(std::string_view command, DWORD room) { return Ask(RequestFromPrinter, command, room); }

Reply AskNamedPrinter(std::string_view command, DWORD room) { return Ask(RequestFromNamedPrinter, command, room); }

Reply AskOpenedPrinter(HANDLE printer, std::string_view command, DWORD room) {
  std::vector<BYTE> answer(room, 0);
  DWORD count = 0;
  Request request = CommandRequest(command);
  bool answered = RequestOnPrinter(printer, request, answer.data(), room, &count);
  return Collect(answered, answer, count);
}

OpenedPrinter::OpenedPrinter() {
  card::WideString name = DeviceRecordPrinterName();
  if (name.empty()) return;
  // Full access is asked for, so the open fails for a user without those rights; callers have to
  // test Opened() before using the handle.
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  // The destructor closes any handle that isn't null, so a failed open must leave null here.
  if (!OpenPrinterW(name.data(), &handle_, &defaults)) handle_ = nullptr;
}

OpenedPrinter::~OpenedPrinter() {
  if (handle_ != nullptr) ClosePrinter(handle_);
}

}  // namespace cardprops
