// Ports opened through the printer's language monitor, or at the port monitor itself when the printer
// has none. A port is opened on first use and stays open until the spooler closes all ports.
#pragma once

#include <functional>

#include "platform/spooler/printer_store.h"
#include "win/monitor.h"
#include "win/types.h"

namespace spooler {

// Runs `use` with the table to call and the open port's handle. Several threads may use one port at
// once (a job and requests), as monitors expect; closing waits for them. Returns 0 or the error that
// kept the port from opening; ERROR_BUSY while another process of the root owns the port.
DWORD WithPort(const PrinterRecord& printer, const std::function<void(const MONITOR& table, HANDLE port)>& use);
// ClosePort on every open port and unload the monitors.
void CloseAllPorts();

}  // namespace spooler
