/*
 * Repeats a cleaning command and a status query until the printer acknowledges, stops giving a
 * usable answer, or the user cancels. Each refusal carries a number whose bits become the prompt's
 * lines, and OK starts another round. Only a failed write of the cleaning command itself counts as
 * failure.
 */
#include "monitor/cleaning.h"

#include <string_view>

#include "common/printer_commands.h"
#include "monitor/error_table.h"
#include "monitor/port_io.h"
#include "monitor/request_messages.h"
#include "monitor/service_requests.h"
#include "win/clock.h"
#include "win/user.h"
#include "common/wide_string.h"

namespace cardmonitor {
namespace {

// The literal is split because a hex escape would otherwise take the C of CLEAN as another digit.
constexpr std::string_view kCleanCommand = "\x1b" "CLEAN\r";
constexpr long kCardInPrintPath = 2;

struct ActionLine {
  long bit;
  UINT textId;
};
// The order in which the prompt lists the actions.
constexpr ActionLine kActionLines[] = {
    {2, kMessageCleanCardInPath},  {1, kMessageCleanRemoveRibbon}, {4, kMessageCleanEmptyFeeder},
    {8, kMessageCleanLongCard},    {16, kMessageCleanFeederCard},
};

}  // namespace

card::WideString CleaningPrompt(long actions) {
  card::WideString text;
  for (const ActionLine& line : kActionLines) {
    // Actions 5 lists the lines for bits 1 and 4; an unlisted bit such as 32 adds none, leaving
    // just the closing line.
    if ((actions & line.bit) == 0) continue;
    text += LoadMonitorString(line.textId);
    text += WSTR("\n");
  }
  text += LoadMonitorString(kMessageCleanPressOk);
  text += WSTR("\n");
  return text;
}

CleaningResult RunCleaning(PortRecord* record) {
  BYTE answer[kCleaningAnswerSize];
  for (;;) {
    if (!WriteLowerAll(record, kCleanCommand)) return CleaningResult::kFailed;
    DWORD read = 0;
    if (!WriteLowerAll(record, card::cmd::kStatusQuery) || !ReadAnswer(record, answer, sizeof answer, &read) ||
        read == 0) {
      return CleaningResult::kDone;  // a printer that does not answer ends the dialogue without a word
    }
    if (answer[0] == static_cast<BYTE>(card::kAck)) {
      ShowTransferMessage(kMessageCleanFinished);
      return CleaningResult::kDone;
    }
    if (answer[0] != static_cast<BYTE>(card::kNak)) return CleaningResult::kDone;
    long actions = 0;
    // Without a nonzero number there is nothing to ask of the user, so the dialogue ends silently
    // as done.
    if (!ErrorAnswerNumber(answer, read, &actions) || actions == 0) return CleaningResult::kDone;

    int button = ShowMonitorText(CleaningPrompt(actions), kCaptionPrinterError,
                                 MB_OKCANCEL | MB_ICONERROR | MB_TOPMOST);
    if (button != IDOK) {
      WriteLowerAll(record, card::cmd::kReset);
      return CleaningResult::kCancelled;
    }
    // Ejecting waits for OK, then pauses 1000 ms before the cleaning command is sent again.
    if ((actions & kCardInPrintPath) != 0) {
      WriteLowerAll(record, card::cmd::kEjectCard);
      Sleep(kEjectWaitMs);
    }
  }
}

}  // namespace cardmonitor
