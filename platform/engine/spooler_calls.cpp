/*
 * Wraps the Win32 spooler calls for a printer: opening it, reading its driver path and default
 * settings, and running a job. Fetch sizes and fills the buffer for both queries, and their
 * results are copied out before that buffer goes. Nothing here tracks state, so the caller keeps
 * the order: Open, then StartDoc, pages between StartPage and EndPage, EndDoc or Abort, and Close
 * last.
 */
#include "platform/engine/spooler_calls.h"

#include "win/errors.h"
#include "win/last_error.h"
#include "win/spooler.h"

namespace gdi::spooler {
namespace {

// A level-2 record into a buffer of the size the spooler asks for.
template <class Query>
std::vector<BYTE> Fetch(Query query) {
  DWORD needed = 0;
  // The first call has no buffer and is expected to fail; only the size it reports matters.
  query(nullptr, 0, &needed);
  if (needed == 0) return {};
  std::vector<BYTE> buffer(needed);
  if (!query(buffer.data(), needed, &needed)) return {};
  return buffer;
}

}  // namespace

HANDLE Open(LPCWSTR printerName) {
  HANDLE h = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(printerName), &h, nullptr)) return nullptr;
  return h;
}

void Close(HANDLE printer) {
  if (printer != nullptr) ClosePrinter(printer);
}

bool DriverPath(HANDLE printer, std::u16string* path) {
  std::vector<BYTE> info = Fetch([&](LPBYTE buf, DWORD size, LPDWORD needed) {
    return GetPrinterDriverW(printer, nullptr, 2, buf, size, needed);
  });
  // This also catches the empty answer of a failed Fetch; an error already set is kept.
  if (info.size() < sizeof(DRIVER_INFO_2W)) {
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return false;
  }
  const auto* driver = reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
  if (driver->pDriverPath == nullptr || driver->pDriverPath[0] == 0) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return false;
  }
  *path = driver->pDriverPath;
  return true;
}

std::vector<BYTE> DefaultDevmode(HANDLE printer) {
  std::vector<BYTE> info = Fetch([&](LPBYTE buf, DWORD size, LPDWORD needed) {
    return GetPrinterW(printer, 2, buf, size, needed);
  });
  if (info.size() < sizeof(PRINTER_INFO_2W)) return {};
  const auto* p = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
  if (p->pDevMode == nullptr) return {};
  const BYTE* dm = reinterpret_cast<const BYTE*>(p->pDevMode);
  // The driver's private data follows the public part, so both lengths count: 220 and 1000 bytes
  // make 1220.
  size_t size = static_cast<size_t>(p->pDevMode->dmSize) + p->pDevMode->dmDriverExtra;
  // The record lies inside the spooler's answer; never read past that.
  const BYTE* end = info.data() + info.size();
  if (dm < info.data() || dm + size > end) return {};
  return std::vector<BYTE>(dm, dm + size);
}

DWORD StartDoc(HANDLE printer, LPCWSTR docName, LPCWSTR output, LPCWSTR datatype) {
  DOC_INFO_1W doc{const_cast<LPWSTR>(docName), const_cast<LPWSTR>(output), const_cast<LPWSTR>(datatype)};
  // The 1 names the DOC_INFO_1W layout and must match the record passed.
  return StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
}

BOOL StartPage(HANDLE printer) { return StartPagePrinter(printer); }

BOOL EndPage(HANDLE printer) { return EndPagePrinter(printer); }

BOOL EndDoc(HANDLE printer) { return EndDocPrinter(printer); }

BOOL Abort(HANDLE printer) { return AbortPrinter(printer); }

}  // namespace gdi::spooler
