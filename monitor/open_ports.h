// The list of open ports, and opening and closing a port.
#pragma once

#include "monitor/port_record.h"
#include "win/monitor.h"
#include "win/types.h"

namespace cardmonitor {

// OpenPortEx: TRUE with *handle = the new record, or FALSE with the last error set (ERROR_BUSY when a port of
// that name, compared without regard to case, is open already).
BOOL OpenPort(const WCHAR* portName, const WCHAR* printerName, HANDLE* handle, const MONITOR* portMonitor);
// ClosePort: closes the lower port and frees the record; always TRUE.
BOOL ClosePort(PortRecord* record);

// The open ports in list order, for tests and the supervision of several printers.
std::size_t OpenPortCount();
PortRecord* OpenPortAt(std::size_t index);

}  // namespace cardmonitor
