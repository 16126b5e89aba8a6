/*
 * Asks the printer about its ribbon and acts on the answers. The first check reads the ribbon code
 * and model, has both written to the ribbon file and says whether a count exists; the second reads
 * that count and may raise an alert on its own thread, so the job does not wait for the user. The
 * alert thread and EndLowRibbonAlert share the record's lowRibbonAlert field: whoever swaps the
 * handle out of it must close it.
 */
#include "monitor/ribbon_checks.h"

#include "common/printer_commands.h"
#include "monitor/messages.h"
#include "monitor/ribbon_file.h"
#include "monitor/service_requests.h"
#include "win/kernel_objects.h"
#include "win/threads.h"
#include "win/user.h"

namespace cardmonitor {
namespace {

HANDLE ExchangeHandle(HANDLE* field, HANDLE value) { return __atomic_exchange_n(field, value, __ATOMIC_SEQ_CST); }

std::string_view AnswerText(const BYTE* answer, DWORD length) {
  return std::string_view(reinterpret_cast<const char*>(answer), length);
}

// Ribbon codes without a remaining count (no remaining question, no "\e!FF 0\r" at a cancel).
bool IsUncountedRibbon(long code) {
  return code == 0 || code == 1 || (code >= 7 && code <= 13) || (code >= 18 && code <= 21);
}

// The match is exact: 20 raises the alert, 19 does not.
bool IsLowRibbonAlertCount(long remaining) { return remaining == 20 || remaining == 10 || remaining == 5; }

// The number formed by the leading decimal digits (0 when there are none).
long LeadingNumber(std::string_view text) {
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    // Stops well before a 32-bit long could overflow: a value of at most 100000000 takes one more
    // digit, giving 1000000009 at the most.
    if (value > 100000000) break;
  }
  return value;
}

// Start parameter: the address of the record's lowRibbonAlert field.
DWORD WINAPI LowRibbonAlertThread(LPVOID parameter) {
  auto* field = static_cast<HANDLE*>(parameter);
  ShowMonitorMessage(kMessageLowRibbon, kCaptionPrinterInformation,
                     MB_ICONWARNING | MB_SETFOREGROUND | MB_TOPMOST);
  // Closed by the user: nobody needs to end us any more.
  HANDLE self = ExchangeHandle(field, nullptr);
  // Null means EndLowRibbonAlert has already taken the handle and will close it.
  if (self != nullptr) CloseHandle(self);
  return 0;
}

}  // namespace

bool RibbonCheck(PortRecord* record) {
  BYTE answer[32] = {};
  DWORD length = 0;
  // An answer counts only if it fits the buffer and ends with the ACK byte. Otherwise the check
  // ends before the file or the record is touched.
  if (!RequestPrinterCommand(record, card::cmd::kRibbonQuery, answer, sizeof answer, &length) || length == 0 ||
      length > sizeof answer || answer[length - 1] != static_cast<BYTE>(card::kAck)) {
    return false;
  }
  DWORD codeLength = length - 1;
  // Drops one space before the ACK: "12 " plus ACK has length 4, so codeLength goes from 3 to 2.
  // The test for more than 2 keeps at least one character.
  if (length > 2 && answer[codeLength - 1] == ' ') --codeLength;
  long code = static_cast<WORD>(LeadingNumber(AnswerText(answer, codeLength)));

  BYTE modelAnswer[32] = {};
  DWORD modelLength = 0;
  std::string_view model;
  // The model is optional: without a valid answer it stays empty and the file is still written
  // with the ribbon code.
  if (RequestPrinterCommand(record, card::cmd::kModelQuery, modelAnswer, sizeof modelAnswer, &modelLength) &&
      modelLength > 0 && modelLength <= sizeof modelAnswer &&
      modelAnswer[modelLength - 1] == static_cast<BYTE>(card::kAck)) {
    model = AnswerText(modelAnswer, modelLength - 1);
  }
  WriteRibbonInformation(code, model);

  if (code == 0) {
    ShowMonitorMessage(kMessageNoRibbon, kCaptionPrinterError, MB_ICONWARNING | MB_SETFOREGROUND);
  }
  // Code 0 lands here as well, so a missing ribbon also returns false once its message is closed.
  if (IsUncountedRibbon(code)) {
    record->uncountedRibbon = TRUE;
    return false;
  }
  record->uncountedRibbon = FALSE;
  return true;
}

bool RemainingRibbonCheck(PortRecord* record) {
  BYTE answer[128] = {};
  DWORD length = 0;
  if (!RequestPrinterCommand(record, card::cmd::kRemainingRibbonQuery, answer, sizeof answer, &length) || length == 0) return false;
  if (length > sizeof answer) length = sizeof answer;
  long remaining = LeadingNumber(AnswerText(answer, length));
  if (!IsLowRibbonAlertCount(remaining)) return true;

  // An earlier alert must go first, or its handle would be overwritten below and never closed.
  EndLowRibbonAlert(record);
  HANDLE thread = CreateThread(nullptr, 0, LowRibbonAlertThread, &record->lowRibbonAlert, CREATE_SUSPENDED, nullptr);
  if (thread == nullptr) return false;
  // Stored before it runs, so the thread always finds its own handle to give up.
  ExchangeHandle(&record->lowRibbonAlert, thread);
  ResumeThread(thread);
  return true;
}

void EndLowRibbonAlert(PortRecord* record) {
  HANDLE thread = ExchangeHandle(&record->lowRibbonAlert, nullptr);
  if (thread == nullptr) return;
  TerminateThread(thread, 0);
  // TerminateThread only starts the ending; the wait makes sure the thread is gone before this
  // returns.
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}

}  // namespace cardmonitor
