// The way from cardprops to the printer: printer requests through the spooler's printer data, and the
// removal of the answer the spooler keeps, so the next identical request reaches the printer again.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"
#include "common/wide_string.h"

namespace cardprops {

// A request's value name: UTF-16 text, or the bytes of a printer command placed where the text stands and
// followed by at least three zero bytes, so that read as text it ends right after the command.
struct Request {
  std::vector<WCHAR> name;
  LPWSTR Name() { return name.data(); }
};
Request TextRequest(card::WideStringView text);
Request CommandRequest(std::string_view commandBytes);

HANDLE ChannelPrinter();
// Returns the previous handle.
HANDLE SetChannelPrinter(HANDLE printer);
// The printer the named requests open; cut to 255 characters.
void SetDevicePrinterName(card::WideStringView name);
card::WideString DevicePrinterName();

// On the given printer handle, then the stored answer is forgotten whatever the result. The answer count is 0
// unless the request succeeded.
bool RequestOnPrinter(HANDLE printer, Request& request, BYTE* answer, DWORD answerSize, DWORD* answerCount);
// On the channel printer handle, as RequestOnPrinter.
bool RequestFromPrinter(Request& request, BYTE* answer, DWORD answerSize, DWORD* answerCount);
// On a printer opened by the device printer name, or the channel handle when there is no name or it does
// not open.
bool RequestFromNamedPrinter(Request& request, BYTE* answer, DWORD answerSize, DWORD* answerCount);
// Removes the stored answer of the request; failures are ignored.
void ForgetStoredAnswer(HANDLE printer, Request& request);

}  // namespace cardprops
