/*
 * Talks to a printer driver through GetPrinterDataW: the request travels as the value name, and
 * the driver's answer comes back as the data. After a request, the registry value of that name is
 * deleted from the printer's driver data. The printer handle and the device printer name are kept
 * in the shared process state, so they must be set before requests that rely on them.
 */
#include "ui/channel/printer_channel.h"

#include <cstring>

#include "ui/process_state.h"
#include "win/errors.h"
#include "win/registry.h"
#include "win/spooler.h"
#include "common/wide_string.h"

namespace cardprops {

Request TextRequest(card::WideStringView text) {
  Request request;
  request.name.assign(text.begin(), text.end());
  // The closing zero ends the value name.
  request.name.push_back(0);
  return request;
}

Request CommandRequest(std::string_view commandBytes) {
  // Room for the bytes and at least three zero bytes, in whole 16-bit units.
  std::size_t units = (commandBytes.size() + 3 + 1) / 2 + 1;
  Request request;
  request.name.assign(units, 0);
  // Bytes are packed two to a unit. Five bytes get (5 + 4) / 2 + 1 = 5 units, which leaves five
  // zero bytes behind them.
  std::memcpy(request.name.data(), commandBytes.data(), commandBytes.size());
  return request;
}

HANDLE ChannelPrinter() { return State().channelPrinter; }

// Hands back the old handle so the caller can restore it; neither handle is closed here.
HANDLE SetChannelPrinter(HANDLE printer) {
  HANDLE previous = State().channelPrinter;
  State().channelPrinter = printer;
  return previous;
}

void SetDevicePrinterName(card::WideStringView name) {
  WCHAR* buffer = State().devicePrinterName;
  // One place is kept for the closing zero, so a longer name is cut.
  std::size_t count = std::min(name.size(), kPrinterNameChars - 1);
  std::memcpy(buffer, name.data(), count * sizeof(WCHAR));
  buffer[count] = 0;
}

card::WideString DevicePrinterName() { return card::WideString(State().devicePrinterName); }

namespace {

bool Ask(HANDLE printer, Request& request, BYTE* answer, DWORD answerSize, DWORD* answerCount) {
  DWORD type = REG_BINARY;
  DWORD needed = 0;
  // An answer larger than the buffer counts as a failure; there is no second try with more room.
  DWORD status = GetPrinterDataW(printer, request.Name(), &type, answer, answerSize, &needed);
  if (status != ERROR_SUCCESS) return false;
  *answerCount = needed;
  return true;
}

}  // namespace

bool RequestOnPrinter(HANDLE printer, Request& request, BYTE* answer, DWORD answerSize, DWORD* answerCount) {
  *answerCount = 0;
  bool answered = Ask(printer, request, answer, answerSize, answerCount);
  // Runs even when the request failed, whereas RequestFromNamedPrinter does it only after an
  // answer.
  ForgetStoredAnswer(printer, request);
  return answered;
}

bool RequestFromPrinter(Request& request, BYTE* answer, DWORD answerSize, DWORD* answerCount) {
  return RequestOnPrinter(ChannelPrinter(), request, answer, answerSize, answerCount);
}

bool RequestFromNamedPrinter(Request& request, BYTE* answer, DWORD answerSize, DWORD* answerCount) {
  *answerCount = 0;
  HANDLE opened = nullptr;
  if (State().devicePrinterName[0] != 0) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    // With no name set, or when opening fails, the channel printer is used instead.
    if (!OpenPrinterW(State().devicePrinterName, &opened, &defaults)) opened = nullptr;
  }
  HANDLE printer = opened != nullptr ? opened : ChannelPrinter();
  // After a failed request the caller finds empty text and not old bytes.
  if (answer != nullptr && answerSize > 0) answer[0] = 0;
  bool answered = Ask(printer, request, answer, answerSize, answerCount);
  if (answered) ForgetStoredAnswer(printer, request);
  // Closes only the handle opened here, and only after the cleanup that still needs it.
  if (opened != nullptr) ClosePrinter(opened);
  return answered;
}

void ForgetStoredAnswer(HANDLE printer, Request& request) {
  DWORD needed = 0;
  // Called without a buffer just to learn the size; `needed` stays 0 if that fails too.
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W)) return;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return;
  // The name points into `buffer`, which must live until the registry work is done.
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  if (info->pPrinterName == nullptr) return;

  HKEY printers = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, WSTR("System\\CurrentControlSet\\control\\Print\\Printers"), 0, KEY_ALL_ACCESS,
                    &printers) != ERROR_SUCCESS) {
    return;
  }
  HKEY printerKey = nullptr;
  if (RegOpenKeyExW(printers, info->pPrinterName, 0, KEY_ALL_ACCESS, &printerKey) == ERROR_SUCCESS) {
    HKEY data = nullptr;
    if (RegOpenKeyExW(printerKey, WSTR("PrinterDriverData"), 0, KEY_ALL_ACCESS, &data) == ERROR_SUCCESS) {
      // The result is ignored, since there may be no such value.
      RegDeleteValueW(data, request.Name());
      RegCloseKey(data);
    }
    RegCloseKey(printerKey);
  }
  RegCloseKey(printers);
}

}  // namespace cardprops
