#include "printer_connection.h"

#include "system_error_text.h"

#include "common/text_encoding.h"
#include "host/spooler.h"
#include "win/last_error.h"

namespace cardprint {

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
    handle_ = nullptr;
    *error = "printer \"" + name_ + "\" is not known (" + LastErrorText() + "); see \"cardprint printers\"";
    return false;
  }
  return true;
}

std::string LastErrorText() { return SystemErrorText(GetLastError()); }

}  // namespace cardprint
