#include "monitor/status_check.h"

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
constexpr DWORD kStatusByteReady = 0x18;

}  // namespace

DWORD ClassWaitMs(DWORD commandClass) {
  switch (commandClass) {
    case kClassGeneric: return 30;
    case kClassDataBlock: return 100;
    case kClassICommand: return 3500;
    case kClassEncode: return 1000;
    case kClassAmpersandR: return 200;
    case kClassMCommand: return 3500;
    case kClassCardMove: return 1000;
    default: return 50;
  }
}

bool ClassAsksPortStatus(DWORD commandClass) {
  return commandClass == kClassGeneric || ClassWaitMs(commandClass) == 50;
}

bool AskErrorStatus(PortRecord* record, BYTE* answer, DWORD size, DWORD* read) {
  *read = 0;
  if (!WriteLowerAll(record, card::cmd::kStatusQuery)) return false;
  if (!ReadLower(record, answer, size, read)) *read = 0;
  if (*read > size) *read = size;
  return true;
}

int StatusCheck(PortRecord* record) {
  DWORD commandClass = record->stream.lastClass;
  Sleep(ClassWaitMs(commandClass));
  bool askPortStatus = ClassAsksPortStatus(commandClass);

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
          (status[0] | status[1] << 8 | status[2] << 16 | static_cast<DWORD>(status[3]) << 24) == kStatusByteReady) {
        return 1;
      }
    }
    if (!ask) return Supervise(record);

    DWORD read = 0;
    if (AskErrorStatus(record, answer, sizeof answer, &read)) {
      writesFailed = 0;
      if (read > 0) {
        ask = false;
        if (answer[0] == static_cast<BYTE>(card::kAck)) return 1;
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
      } else if (answersMissed == 2) {
        ask = false;
      } else {
        ++answersMissed;
      }
    } else {
      Sleep(1000);
      if (++writesFailed == 3) break;
    }
  }

  record->jobAborted = TRUE;
  if (record->printer != nullptr) SetJobW(record->printer, record->jobId, 0, nullptr, JOB_CONTROL_DELETE);
  ShowMonitorMessage(kMessagePowerCycle, kCaptionPrinterError, MB_ICONWARNING | MB_TOPMOST);
  return 0;
}

}  // namespace cardmonitor
