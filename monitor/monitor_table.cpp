/*
 * Hands the spooler a table of entry points, each a thin adapter that turns the opaque port handle
 * back into the PortRecord given out at open and passes the call on. Null handles are refused
 * before they reach the code behind, except on close. The other entries use the handle as it
 * comes, so it must stem from a successful open and not be closed yet.
 */
#include "monitor/monitor_table.h"

#include <cstring>

#include "monitor/job_control.h"
#include "monitor/module_state.h"
#include "monitor/open_ports.h"
#include "monitor/service_requests.h"
#include "monitor/write_port.h"
#include "win/errors.h"
#include "win/last_error.h"

namespace cardmonitor {
namespace {

PortRecord* Record(HANDLE handle) { return static_cast<PortRecord*>(handle); }

BOOL InvalidHandle() {
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

BOOL WINAPI EntryOpenPortEx(LPWSTR portName, LPWSTR printerName, PHANDLE handle, MONITOR* portMonitor) {
  return OpenPort(portName, printerName, handle, portMonitor);
}

BOOL WINAPI EntryStartDocPort(HANDLE port, LPWSTR printerName, DWORD jobId, DWORD level, LPBYTE docInfo) {
  if (port == nullptr) return InvalidHandle();
  return StartJob(Record(port), printerName, jobId, level, docInfo);
}

BOOL WINAPI EntryWritePort(HANDLE port, LPBYTE buffer, DWORD length, LPDWORD written) {
  DWORD ignored = 0;
  // The count is optional for the caller, but WritePortData gets a valid pointer either way. It is
  // zeroed before the handle check, so a refused call reports nothing written.
  if (written == nullptr) written = &ignored;
  *written = 0;
  if (port == nullptr) return InvalidHandle();
  return WritePortData(Record(port), buffer, length, written);
}

BOOL WINAPI EntryReadPort(HANDLE port, LPBYTE buffer, DWORD length, LPDWORD read) {
  if (port == nullptr) return InvalidHandle();
  return ReadPortData(Record(port), buffer, length, read);
}

BOOL WINAPI EntryEndDocPort(HANDLE port) {
  if (port == nullptr) return InvalidHandle();
  return EndJob(Record(port));
}

// Needs no null check: ClosePort looks the address up in the list of open ports and returns TRUE
// for one it does not find.
BOOL WINAPI EntryClosePort(HANDLE port) { return ClosePort(Record(port)); }

BOOL WINAPI EntryGetPrinterDataFromPort(HANDLE port, DWORD controlCode, LPWSTR valueName, LPWSTR inBuffer,
                                        DWORD inSize, LPWSTR outBuffer, DWORD outSize, LPDWORD returned) {
  if (port == nullptr) return InvalidHandle();
  return GetPrinterDataFromPortImpl(Record(port), controlCode, valueName, inBuffer, inSize, outBuffer, outSize,
                                    returned);
}

}  // namespace

BOOL InitializeMonitor(LPWSTR, LPMONITOR table) {
  InitializeMonitorLock();
  if (table == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Entries not assigned below stay null, which marks them as not offered.
  std::memset(table, 0, sizeof *table);
  table->pfnOpenPortEx = EntryOpenPortEx;
  table->pfnStartDocPort = EntryStartDocPort;
  table->pfnWritePort = EntryWritePort;
  table->pfnReadPort = EntryReadPort;
  table->pfnEndDocPort = EntryEndDocPort;
  table->pfnClosePort = EntryClosePort;
  table->pfnGetPrinterDataFromPort = EntryGetPrinterDataFromPort;
  return TRUE;
}

}  // namespace cardmonitor
