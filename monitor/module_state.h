// Process-wide state of the monitor: its module, its one lock, the id of the last printer error message.
#pragma once

#include "win/sync.h"
#include "win/types.h"

namespace cardmonitor {

// The module whose string table holds the monitor's texts (found from the code's own address if not set).
HMODULE ModuleHandle();
void SetModuleHandle(HMODULE module);

// Set up once, never torn down; guards the open ports, job start and end steps and the cancel flush.
void InitializeMonitorLock();
CRITICAL_SECTION* MonitorLock();

// RAII hold of the monitor lock inside a function.
class MonitorLockHold {
 public:
  MonitorLockHold() { EnterCriticalSection(MonitorLock()); }
  ~MonitorLockHold() { LeaveCriticalSection(MonitorLock()); }
  MonitorLockHold(const MonitorLockHold&) = delete;
  MonitorLockHold& operator=(const MonitorLockHold&) = delete;
};

// String id of the message for the last printer error; starts as the general message.
inline constexpr UINT kGeneralErrorMessage = 2;
UINT ErrorMessageId();
void SetErrorMessageId(UINT id);

}  // namespace cardmonitor
