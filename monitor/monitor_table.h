// The entry points of the monitor as the spooler sees them.
#pragma once

#include "win/monitor.h"
#include "win/types.h"

namespace cardmonitor {

// Sets up the lock and fills the table; the registry root is not used.
BOOL InitializeMonitor(LPWSTR registryRoot, LPMONITOR table);

// The names of the library's exports, checked against what the built library exports.
inline constexpr const char* kExportNames[] = {"InitializeMonitorEx"};

}  // namespace cardmonitor
