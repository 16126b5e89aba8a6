#include "monitor/supervision.h"

#include "common/printer_commands.h"
#include "monitor/messages.h"
#include "monitor/module_state.h"
#include "monitor/port_io.h"
#include "win/clock.h"
#include "win/kernel_objects.h"
#include "win/spooler.h"
#include "win/sync.h"
#include "win/threads.h"
#include "win/user.h"

namespace cardmonitor {
namespace {

void CancelJob(PortRecord* record) {
  record->jobAborted = TRUE;
  if (record->printer != nullptr) SetJobW(record->printer, record->jobId, 0, nullptr, JOB_CONTROL_CANCEL);
}

// The box is removed by ending its thread; wait until it has unwound, since its block lives on our stack.
void RemoveMessage(HANDLE thread) {
  TerminateThread(thread, kMessageRemovedExitCode);
  WaitForSingleObject(thread, INFINITE);
}

// A closed box's thread is given this many looks, this far apart, to end on its own.
constexpr int kThreadEndLooks = 40;
constexpr DWORD kThreadEndLookMs = 50;
// The port status is read this often while the error box is up; USB printers answer it slowly.
constexpr DWORD kUsbPollMs = 3000;
constexpr DWORD kOtherPortPollMs = 1000;

}  // namespace

DWORD PollPeriodMs(const PortRecord* record) { return IsUsbPort(record) ? kUsbPollMs : kOtherPortPollMs; }

namespace {

// Start parameter of the message thread.
struct ErrorMessageBlock {
  HANDLE* event;
};

// Shows the message of the current error message id; signals the event and ends with exit code 2 once closed.
DWORD WINAPI ErrorMessageThread(LPVOID parameter) {
  auto* block = static_cast<ErrorMessageBlock*>(parameter);
  ShowMonitorMessage(ErrorMessageId(), kCaptionPrinterError,
                     MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL | MB_SETFOREGROUND | MB_TOPMOST);
  SetEvent(*block->event);
  return kMessageClosedExitCode;
}

}  // namespace

bool Supervise(PortRecord* record) {
  WORD status = ReadPortStatus(record);
  if (StatusErrorGone(status)) return true;

  bool usb = IsUsbPort(record);
  if (usb) record->writeHold = TRUE;
  DWORD period = PollPeriodMs(record);

  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (event == nullptr) return false;
  ErrorMessageBlock block{&event};
  HANDLE thread = CreateThread(nullptr, 0, ErrorMessageThread, &block, 0, nullptr);
  if (thread == nullptr) {
    CloseHandle(event);
    return false;
  }

  bool result = false;
  for (;;) {
    status = ReadPortStatus(record);
    if ((status & kStatusAsked) != 0 && StatusErrorGone(status)) {
      RemoveMessage(thread);
      record->writeHold = FALSE;
      result = true;
      break;
    }
    if (status == 0) {
      // Switched off or unplugged: nobody is there to confirm, so the job goes without a reset.
      RemoveMessage(thread);
      CancelJob(record);
      break;
    }
    if (WaitForSingleObject(event, period) == WAIT_TIMEOUT) continue;

    record->writeHold = FALSE;
    DWORD exitCode = STILL_ACTIVE;
    for (int look = 0; look < kThreadEndLooks; ++look) {
      GetExitCodeThread(thread, &exitCode);
      if (exitCode != STILL_ACTIVE) break;
      Sleep(kThreadEndLookMs);
    }
    if (exitCode != kMessageClosedExitCode) {
      // Signalled but not yet ended: its handle and our event are released only once it is gone.
      WaitForSingleObject(thread, INFINITE);
      CloseHandle(event);
      CloseHandle(thread);
      return true;
    }
    CancelJob(record);
    if (usb && WriteLowerAll(record, card::cmd::kReset)) record->cardOpen = FALSE;  // the reset drops the card
    result = false;
    break;
  }
  CloseHandle(event);
  CloseHandle(thread);
  return result;
}

}  // namespace cardmonitor
