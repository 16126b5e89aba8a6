#include "monitor/write_port.h"

#include "monitor/port_io.h"
#include "monitor/stream_parser.h"
#include "win/clock.h"
#include "win/errors.h"
#include "win/last_error.h"

namespace cardmonitor {

BOOL WritePortData(PortRecord* record, const BYTE* buffer, DWORD length, DWORD* taken) {
  *taken = 0;
  if ((record->flags & kPortStarted) == 0) {
    SetLastError(ERROR_SPL_NO_STARTDOC);
    return FALSE;
  }
  if (record->jobAborted) return TRUE;  // the spooler is cancelling the job
  record->jobDataSeen = TRUE;
  if (record->writeHold) {
    Sleep(kWriteHoldMs);
    record->writeHold = FALSE;
    return TRUE;
  }
  if (!IsUsbPort(record)) {
    // Other ports carry the job as it is; they need no pacing (a FILE port is always ready).
    return WriteLowerOnce(record, buffer, length, taken);
  }
  if (buffer == nullptr || length == 0) return TRUE;
  ParserStep(record, buffer, length < kMaxBytesPerWrite ? length : kMaxBytesPerWrite, taken);
  return TRUE;
}

BOOL ReadPortData(PortRecord* record, BYTE* buffer, DWORD length, DWORD* read) {
  if (record->lowerMonitor.pfnReadPort == nullptr) {
    if (read != nullptr) *read = 0;
    return FALSE;
  }
  return record->lowerMonitor.pfnReadPort(record->lowerPort, buffer, length, read);
}

}  // namespace cardmonitor
