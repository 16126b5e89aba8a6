/*
 * Sends one command with a status query behind it and judges the command by the answer, so the
 * caller knows the outcome before it sends another.
 */
#include "monitor/confirmed_command.h"

#include "common/printer_commands.h"
#include "monitor/error_table.h"
#include "monitor/port_io.h"
#include "monitor/request_messages.h"
#include "monitor/supervision.h"

namespace cardmonitor {

bool SendConfirmedCommand(PortRecord* record, const BYTE* command, DWORD length) {
  DWORD written = 0;
  if (!WriteLowerAll(record, command, length, &written) || !WriteLowerAll(record, card::cmd::kStatusQuery)) {
    ShowTransferMessage(kMessageWritingPrinter);
    return false;
  }
  BYTE answer[kConfirmationSize];
  DWORD read = 0;
  bool gotAnswer = false;
  // Only a failed read is repeated, four reads at most.
  for (int attempt = 0; attempt < kConfirmationReads && !gotAnswer; ++attempt) {
    gotAnswer = ReadLower(record, answer, sizeof answer, &read) != FALSE;
  }
  if (!gotAnswer) {
    ShowTransferMessage(kMessageReadingPrinter);
    return false;
  }
  // Keeps ParseErrorAnswer inside the buffer even if the port reports more bytes than it was given
  // room for.
  if (read > sizeof answer) read = sizeof answer;
  if (read > 0 && answer[0] == static_cast<BYTE>(card::kNak)) {
    ParseErrorAnswer(answer, read);
    if (!Supervise(record)) return false;
  }
  return true;
}

}  // namespace cardmonitor
