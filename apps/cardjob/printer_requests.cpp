/*
 * Sends command bytes to a printer by passing them as the value name of GetPrinterDataW and
 * returns the data as the answer. SendRequest builds the name, asks, then deletes the copy kept in
 * the registry; AskModel builds on it and trims the reply.
 */
#include "printer_requests.h"

#include <cstring>
#include <vector>

#include "win/errors.h"
#include "win/registry.h"

namespace cardprint {
namespace {

// Answers longer than this are not part of the request vocabulary.
constexpr DWORD kAnswerCapacity = 64 * 1024;

void ForgetStoredAnswer(const PrinterConnection& printer, const std::u16string& valueName) {
  const std::u16string key = u"System\\CurrentControlSet\\control\\Print\\Printers\\" + printer.wideName() +
                             u"\\PrinterDriverData";
  HKEY data = nullptr;
  // A failure here is ignored: the request's own result does not depend on it.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_ALL_ACCESS, &data) != ERROR_SUCCESS) return;
  RegDeleteValueW(data, valueName.c_str());
  RegCloseKey(data);
}

std::string RequestErrorText(DWORD code) {
  switch (code) {
    case ERROR_BUSY: return "the printer is busy with a job (error 170)";
    // The monitor's reason when a file port is asked what only a printer can answer.
    case ERROR_NOT_SUPPORTED: return std::string("no answer (") + kFileAnswersNothing + ")";
    default: return "the printer did not answer (error " + std::to_string(code) + ")";
  }
}

}  // namespace

// Three command bytes give (3 + 4) / 2 + 1 = 4 units, or 8 bytes, so 5 zero bytes follow; the last
// unit is wholly zero and ends the name.
std::u16string RequestValueName(const std::string& command) {
  // Room for the bytes and at least three zero bytes, in whole UTF-16 units.
  std::u16string name((command.size() + 3 + 1) / 2 + 1, u'\0');
  std::memcpy(name.data(), command.data(), command.size());
  return name;
}

bool SendRequest(const PrinterConnection& printer, const std::string& command, std::string* answer,
                 std::string* error) {
  std::u16string name = RequestValueName(command);
  std::vector<BYTE> buffer(kAnswerCapacity);
  DWORD type = REG_BINARY;
  DWORD got = 0;
  const DWORD result = GetPrinterDataW(printer.handle(), name.data(), &type, buffer.data(), kAnswerCapacity, &got);
  // Done on failure too, before the result is looked at; c_str() cuts the name at its first zero
  // unit, leaving off the padding.
  ForgetStoredAnswer(printer, std::u16string(name.c_str()));
  if (result != ERROR_SUCCESS) {
    *error = RequestErrorText(result);
    return false;
  }
  answer->assign(reinterpret_cast<const char*>(buffer.data()), std::min<DWORD>(got, kAnswerCapacity));
  return true;
}

bool AskModel(const PrinterConnection& printer, std::string* model) {
  std::string answer, error;
  if (!SendRequest(printer, "\x1bV\r", &answer, &error)) return false;
  // Takes ACK, carriage returns and zero bytes off the end in whatever order they come.
  while (!answer.empty() && (answer.back() == '\x06' || answer.back() == '\r' || answer.back() == 0))
    answer.pop_back();
  if (answer.empty() || answer[0] == '\x15') return false;
  *model = answer;
  return true;
}

}  // namespace cardprint
