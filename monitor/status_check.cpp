#include "monitor/status_check.h"

#include <iterator>
#include <string>
#include <string_view>

#include "common/printer_commands.h"
#include "monitor/error_table.h"
#include "monitor/messages.h"
#include "monitor/module_state.h"
#include "monitor/port_io.h"
#include "monitor/supervision.h"
#include "win/clock.h"
#include "win/monitor.h"
#include "win/spooler.h"
#include "win/user.h"
#include "common/wide_string.h"

namespace cardmonitor {
namespace {

constexpr DWORD kAnswerSize = 1024;
// Silent answers to "\eE 2\r" tolerated before the printer is supervised: three tries in all.
constexpr int kAnswersMissedAllowed = 2;
// Failed status requests before the job is given up, and the wait after each.
constexpr int kWritesFailedLimit = 3;
constexpr DWORD kFailedWriteWaitMs = 1000;

// How long the printer is given after a command of each class, and whether the port's status is asked
// before the printer itself.
struct ClassCheck {
  DWORD commandClass;
  DWORD waitMs;
  bool asksPortStatus;
};
// In class order, so a class finds its row by index.
constexpr ClassCheck kClassChecks[] = {
    {kClassNone, 50, true},  // no command since the port opened or since a cancel flush
    {kClassGeneric, 30, true},     {kClassDataBlock, 100, false}, {kClassICommand, 3500, false},
    {kClassEncode, 1000, false},   {kClassAmpersandR, 200, false}, {kClassMCommand, 3500, false},
    {kClassCardMove, 1000, false},
};
constexpr bool RowsInClassOrder() {
  for (DWORD i = 0; i < std::size(kClassChecks); ++i)
    if (kClassChecks[i].commandClass != i) return false;
  return true;
}
static_assert(RowsInClassOrder());

const ClassCheck& CheckOf(DWORD commandClass) {
  return kClassChecks[commandClass < std::size(kClassChecks) ? commandClass : kClassNone];
}

// Writes "\eE 2\r" and reads the answer: false when the request could not be written.
bool AskErrorStatus(PortRecord* record, BYTE* answer, DWORD size, DWORD* read) {
  *read = 0;
  if (!WriteLowerAll(record, card::cmd::kStatusQuery)) return false;
  if (!ReadLower(record, answer, size, read)) *read = 0;
  if (*read > size) *read = size;
  return true;
}

}  // namespace

bool StatusCheck(PortRecord* record) {
  const ClassCheck& check = CheckOf(record->stream.lastClass);
  Sleep(check.waitMs);
  const bool askPortStatus = check.asksPortStatus;

  int answersMissed = 0;
  int writesFailed = 0;
  bool ask = true;
  BYTE answer[kAnswerSize];
  for (;;) {
    if (askPortStatus && ask) {
      BYTE status[4] = {0, 0, 0, 0};
      DWORD returned = 0;
      // The USB status code whatever the port kind: only a plain "no error, selected" lets the job run on.
      if (DeviceControl(record, IOCTL_USBPRINT_GET_LPT_STATUS, status, sizeof status, &returned) &&
          (status[0] | status[1] << 8 | status[2] << 16 | static_cast<DWORD>(status[3]) << 24) == card::kStatusReady) {
        return true;
      }
    }
    if (!ask) return Supervise(record);

    DWORD read = 0;
    if (AskErrorStatus(record, answer, sizeof answer, &read)) {
      writesFailed = 0;
      if (read > 0) {
        ask = false;
        if (answer[0] == static_cast<BYTE>(card::kAck)) return true;
        if (answer[0] == static_cast<BYTE>(card::kNak)) {
          ParseErrorAnswer(answer, read);
        } else if (record->jobBusy != 0) {
          card::WideString text = LoadMonitorString(kMessageInvalidResponse);
          text += WSTR(" ");
          text += VisibleBytes(std::string_view(reinterpret_cast<const char*>(answer), read));
          text += WSTR(" ");
          ShowMonitorText(text, kCaptionPrinterError, MB_ICONWARNING | MB_TOPMOST);
        } else {
          SetErrorMessageId(kGeneralErrorMessage);
        }
      } else if (answersMissed == kAnswersMissedAllowed) {
        ask = false;
      } else {
        ++answersMissed;
      }
    } else {
      Sleep(kFailedWriteWaitMs);
      if (++writesFailed == kWritesFailedLimit) break;
    }
  }

  record->jobAborted = TRUE;
  if (record->printer != nullptr) SetJobW(record->printer, record->jobId, 0, nullptr, JOB_CONTROL_DELETE);
  ShowMonitorMessage(kMessagePowerCycle, kCaptionPrinterError, MB_ICONWARNING | MB_TOPMOST);
  return false;
}

}  // namespace cardmonitor
