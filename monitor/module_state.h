// Process-wide state of the monitor: its module, its one lock, the id of the last printer error message.
#pragma once

#include <mutex>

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

// One command and its answer at a time on a port: a job start asking the printer while a program asks it too
// would otherwise read the other's answer. Keyed by the port's record; set up on first use, never torn down.
std::mutex& PortExchangeLock(const void* port);

// String id of the message for the last printer error; starts as the general message.
inline constexpr UINT kGeneralErrorMessage = 2;
UINT ErrorMessageId();
void SetErrorMessageId(UINT id);

}  // namespace cardmonitor
