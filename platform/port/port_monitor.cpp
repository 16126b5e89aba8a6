// The port monitor: ports opened by name, each bound to its device in the root's port table.
#include <mutex>
#include <set>
#include <string>

#include "host/port.h"
#include "platform/port/device.h"
#include "platform/port/port_monitor.h"
#include "win/errors.h"
#include "win/last_error.h"
#include "host/text.h"

namespace port {
namespace {

// Guards the default time-outs, the spooler callback and the set of open handles. It is never held
// together with a port's own mutex, so the two have no lock order to keep.
std::mutex g_mutex;
Timeouts g_defaultTimeouts;
host::JobOfferedWhole g_offeredWhole = nullptr;

// Without a spooler to ask, nothing says a job fell short.
bool OfferedWhole(DWORD jobId) {
  host::JobOfferedWhole ask;
  {
    // Only the copy is made under the lock. The callback runs after its release, so it may come
    // back into the monitor without deadlocking on g_mutex.
    std::lock_guard<std::mutex> lock(g_mutex);
    ask = g_offeredWhole;
  }
  return ask == nullptr || ask(jobId);
}

// The handles open now. The set is allocated once and never deleted, so it stays usable while
// static objects are destroyed at exit.
std::set<PortHandle*>& Handles() {
  static auto* handles = new std::set<PortHandle*>();
  return *handles;
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

// Goes from name to bound address to device, and leaves *out null on every failure. The device is
// only made here; its Begin waits for the first BeginSession.
DWORD OpenPortByName(const std::string& name, PortHandle** out) {
  *out = nullptr;
  const std::string uri = PortDevice(name);
  if (uri.empty()) return ERROR_UNKNOWN_PORT;
  DeviceAddress address;
  std::string why;
  if (!ParseDeviceAddress(uri, &address, &why)) return ERROR_INVALID_PARAMETER;
  // A port whose name calls for answers is refused on a one-way device at opening, before a job
  // could start on it.
  if (PortNeedsBidirectional(name) && !IsBidirectional(address.kind)) return ERROR_NOT_SUPPORTED;
  auto device = MakeDevice(address);
  if (!device) return ERROR_NOT_SUPPORTED;
  auto* handle = new PortHandle();
  handle->name = name;
  handle->device = std::move(device);
  {
    // The defaults are copied into the handle, so a later SetDefaultTimeouts leaves ports that are
    // already open as they were.
    std::lock_guard<std::mutex> lock(g_mutex);
    handle->timeouts = g_defaultTimeouts;
    Handles().insert(handle);
  }
  *out = handle;
  return 0;
}

// The value is only compared with the open handles, not dereferenced, so a pointer that is not in
// the set gives null instead of a crash.
PortHandle* LookupPort(HANDLE handle) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto* port = static_cast<PortHandle*>(handle);
  return Handles().count(port) ? port : nullptr;
}

// Leaving the set comes first: from then on LookupPort no longer finds the handle, and a second
// close gets ERROR_INVALID_HANDLE.
DWORD ClosePortHandle(HANDLE handle) {
  PortHandle* port = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    port = static_cast<PortHandle*>(handle);
    if (!Handles().erase(port)) return ERROR_INVALID_HANDLE;
  }
  {
    // Waits for a device operation still running on the port. Sessions left open are ended here,
    // and jobWhole is still false unless an earlier EndSession heard otherwise from the spooler.
    std::lock_guard<std::mutex> lock(port->mutex);
    if (port->sessions > 0) port->device->EndJob(port->jobWhole);
  }
  // The mutex lives inside the handle, so the guard above must have gone out of scope before this.
  delete port;
  return 0;
}

// Only the first session begins the device; later ones just raise the count. If Begin fails the
// count stays 0, so the caller has no session to end.
DWORD BeginSession(PortHandle* port, DWORD jobId) {
  std::lock_guard<std::mutex> lock(port->mutex);
  if (port->sessions == 0) {
    DWORD error = 0;
    if (!port->device->Begin(jobId != 0, &error)) return error ? error : ERROR_NOT_READY;
    port->jobId = jobId;
    port->jobWhole = false;
  }
  // Told for a job even when a request's session had already begun the device.
  if (jobId != 0) port->device->JobBegins(jobId);
  ++port->sessions;
  return 0;
}

// Ends one session, and the device with the last. If job 7 begins (1), a request joins (2) and the
// job ends first (1), the device stays open until the request ends (0), and EndJob is called then.
DWORD EndSession(PortHandle* port) {
  // Asked at every end: the job's own EndDocPort may come before that of a request begun meanwhile.
  const DWORD jobId = [&] {
    std::lock_guard<std::mutex> lock(port->mutex);
    return port->jobId;
  }();
  // The spooler is asked with the port's mutex released, so its callback cannot hold up or
  // deadlock with other work on the port.
  const bool whole = jobId != 0 && OfferedWhole(jobId);
  std::lock_guard<std::mutex> lock(port->mutex);
  if (port->sessions == 0) return ERROR_INVALID_FUNCTION;
  // One yes is kept until the last session ends, whatever later answers are.
  port->jobWhole = port->jobWhole || whole;
  if (--port->sessions > 0) return 0;
  if (port->jobId != 0) port->device->EndJob(port->jobWhole);
  else port->device->End();
  port->jobId = 0;
  return 0;
}

// Makes one device write, which may take less than size and still return 0. *written is set on
// failure too, so the caller knows how much went out.
DWORD WriteToPort(PortHandle* port, const std::uint8_t* data, DWORD size, DWORD* written) {
  std::lock_guard<std::mutex> lock(port->mutex);
  std::size_t taken = 0;
  DWORD error = 0;
  const bool ok = port->device->Write(data, size, port->timeouts, &taken, &error);
  *written = static_cast<DWORD>(taken);
  // A device that fails without naming an error gets a general one; returning its 0 would look
  // like success.
  return ok ? 0 : (error ? error : ERROR_WRITE_FAULT);
}

// Success with *read at 0 means that the printer had nothing to say. The port's mutex is held
// through the wait, so a write on another thread can be delayed by up to the read time-out.
DWORD ReadFromPort(PortHandle* port, std::uint8_t* buffer, DWORD size, DWORD* read) {
  std::lock_guard<std::mutex> lock(port->mutex);
  std::size_t got = 0;
  DWORD error = 0;
  const bool ok = port->device->Read(buffer, size, port->timeouts, &got, &error);
  *read = static_cast<DWORD>(got);
  return ok ? 0 : (error ? error : ERROR_READ_FAULT);
}

DWORD DeviceControl(PortHandle* port, DWORD code, std::uint8_t* out, DWORD outSize, DWORD* returned) {
  *returned = 0;
  std::lock_guard<std::mutex> lock(port->mutex);
  DWORD error = 0;
  switch (code) {
    case IOCTL_USBPRINT_GET_LPT_STATUS:
    case IOCTL_PAR_QUERY_INFORMATION: {
      // The buffer is checked before the device is asked, since the answer is one byte.
      if (!out || outSize < 1) return ERROR_INSUFFICIENT_BUFFER;
      std::uint8_t status = 0;
      if (!port->device->Status(&status, &error)) return error ? error : ERROR_GEN_FAILURE;
      out[0] = status;
      *returned = 1;
      return 0;
    }
    case IOCTL_PAR_SOFT_RESET:
      if (!port->device->SoftReset(&error)) return error ? error : ERROR_GEN_FAILURE;
      return 0;
    default:
      return ERROR_NOT_SUPPORTED;
  }
}

void SetDefaultTimeouts(DWORD readMs, DWORD writeMs) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_defaultTimeouts.readMs = readMs;
  g_defaultTimeouts.writeMs = writeMs;
}

namespace {

// The entries below wrap the plain functions: a non-zero code becomes FALSE with the last error
// set. *pHandle is written only on success.
BOOL WINAPI OpenPortEntry(LPWSTR pName, PHANDLE pHandle) {
  if (!pName || !pHandle) return Fail(ERROR_INVALID_PARAMETER);
  PortHandle* port = nullptr;
  if (DWORD error = OpenPortByName(host::Utf8(pName), &port)) return Fail(error);
  *pHandle = port;
  return TRUE;
}

BOOL WINAPI ClosePortEntry(HANDLE hPort) {
  if (DWORD error = ClosePortHandle(hPort)) return Fail(error);
  return TRUE;
}

// Only the job number is used. JobId 0 opens a session for a request instead of a job.
BOOL WINAPI StartDocPortEntry(HANDLE hPort, LPWSTR, DWORD JobId, DWORD, LPBYTE) {
  PortHandle* port = LookupPort(hPort);
  if (!port) return Fail(ERROR_INVALID_HANDLE);
  if (DWORD error = BeginSession(port, JobId)) return Fail(error);
  return TRUE;
}

BOOL WINAPI EndDocPortEntry(HANDLE hPort) {
  PortHandle* port = LookupPort(hPort);
  if (!port) return Fail(ERROR_INVALID_HANDLE);
  if (DWORD error = EndSession(port)) return Fail(error);
  return TRUE;
}

BOOL WINAPI WritePortEntry(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten) {
  PortHandle* port = LookupPort(hPort);
  if (!port) return Fail(ERROR_INVALID_HANDLE);
  // A null buffer is accepted with a count of 0.
  if (!pcbWritten || (!pBuffer && cbBuf)) return Fail(ERROR_INVALID_PARAMETER);
  if (DWORD error = WriteToPort(port, pBuffer, cbBuf, pcbWritten)) return Fail(error);
  return TRUE;
}

BOOL WINAPI ReadPortEntry(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead) {
  PortHandle* port = LookupPort(hPort);
  if (!port) return Fail(ERROR_INVALID_HANDLE);
  if (!pcbRead || (!pBuffer && cbBuffer)) return Fail(ERROR_INVALID_PARAMETER);
  if (DWORD error = ReadFromPort(port, pBuffer, cbBuffer, pcbRead)) return Fail(error);
  return TRUE;
}

BOOL WINAPI GetPrinterDataFromPortEntry(HANDLE hPort, DWORD ControlID, LPWSTR, LPWSTR, DWORD, LPWSTR lpOutBuffer,
                                        DWORD cbOutBuffer, LPDWORD lpcbReturned) {
  PortHandle* port = LookupPort(hPort);
  if (!port) return Fail(ERROR_INVALID_HANDLE);
  // Named values are the language monitor's business; the port only knows device controls.
  if (ControlID == 0) return Fail(ERROR_NOT_SUPPORTED);
  DWORD returned = 0;
  // The buffer is typed as wide text but filled as raw bytes, and cbOutBuffer is taken as a count
  // of bytes.
  DWORD error = DeviceControl(port, ControlID, reinterpret_cast<std::uint8_t*>(lpOutBuffer), cbOutBuffer, &returned);
  if (lpcbReturned) *lpcbReturned = returned;
  if (error) return Fail(error);
  return TRUE;
}

// A zero constant keeps the present value: read 0 with write 5000 changes only the write time-out.
// The other COMMTIMEOUTS fields are ignored.
BOOL WINAPI SetPortTimeOutsEntry(HANDLE hPort, LPCOMMTIMEOUTS lpCTO, DWORD) {
  PortHandle* port = LookupPort(hPort);
  if (!port) return Fail(ERROR_INVALID_HANDLE);
  if (!lpCTO) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard<std::mutex> lock(port->mutex);
  if (lpCTO->ReadTotalTimeoutConstant) port->timeouts.readMs = lpCTO->ReadTotalTimeoutConstant;
  if (lpCTO->WriteTotalTimeoutConstant) port->timeouts.writeMs = lpCTO->WriteTotalTimeoutConstant;
  return TRUE;
}

// The entries are matched to MONITOR's fields by position, so the nulls must keep their places.
const MONITOR kTable = {
    nullptr,  // pfnEnumPorts
    OpenPortEntry,
    nullptr,  // pfnOpenPortEx: language monitors only
    StartDocPortEntry,
    WritePortEntry,
    ReadPortEntry,
    EndDocPortEntry,
    ClosePortEntry,
    nullptr,  // pfnAddPort
    nullptr,  // pfnAddPortEx
    nullptr,  // pfnConfigurePort
    nullptr,  // pfnDeletePort
    GetPrinterDataFromPortEntry,
    SetPortTimeOutsEntry,
    nullptr,  // pfnXcvOpenPort
    nullptr,  // pfnXcvDataPort
    nullptr,  // pfnXcvClosePort
};

}  // namespace
}  // namespace port

namespace host {

const MONITOR* PortMonitorTable() { return &port::kTable; }
void SetPortTimeouts(DWORD readMs, DWORD writeMs) { port::SetDefaultTimeouts(readMs, writeMs); }
// Null takes the callback away again, after which every job counts as offered whole.
void SetJobOfferedWhole(JobOfferedWhole ask) {
  std::lock_guard<std::mutex> lock(port::g_mutex);
  port::g_offeredWhole = ask;
}

}  // namespace host
