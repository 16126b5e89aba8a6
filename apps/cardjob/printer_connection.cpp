/*
 * Opens a spooler printer by name, or the default one for an empty name, and holds its handle
 * until the object goes. Open first keeps the name asked for, then replaces it with the spooler's
 * spelling, which wideName converts for other calls.
 */
#include "printer_connection.h"

#include <vector>

#include "system_error_text.h"

#include "common/text_encoding.h"
#include "host/spooler.h"
#include "win/last_error.h"

namespace cardprint {
namespace {

// The name the spooler stores the printer by, which the name asked for may differ from in case.
std::string StoredName(HANDLE handle, const std::string& asked) {
  // The first call has no buffer and only fills in the size needed; a failure to get the record
  // leaves the name asked for.
  DWORD needed = 0;
  GetPrinterW(handle, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  if (needed == 0 || !GetPrinterW(handle, 2, buffer.data(), needed, &needed)) return asked;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  return info->pPrinterName != nullptr ? card::Utf16ToUtf8(info->pPrinterName) : asked;
}

}  // namespace

PrinterConnection::~PrinterConnection() {
  if (handle_ != nullptr) ClosePrinter(handle_);
}

std::u16string PrinterConnection::wideName() const {
  std::u16string wide;
  card::Utf8ToUtf16(name_, &wide);
  return wide;
}

bool PrinterConnection::Open(const std::string& name, std::string* error) {
  name_ = name.empty() ? host::DefaultPrinterName() : name;
  std::u16string wide;
  if (!card::Utf8ToUtf16(name_, &wide)) {
    *error = "the printer name is not valid UTF-8";
    return false;
  }
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(wide.data(), &handle_, &defaults)) {
    // Null again after a failure, so the destructor closes nothing.
    handle_ = nullptr;
    *error = "printer \"" + name_ + "\" is not known (" + LastErrorText() + "); see \"cardprint printers\"";
    return false;
  }
  name_ = StoredName(handle_, name_);
  return true;
}

std::string LastErrorText() { return SystemErrorText(GetLastError()); }

}  // namespace cardprint
