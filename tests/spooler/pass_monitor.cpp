/*
 * A port monitor that sits on top of another one and records what the spooler asks of it.
 * OpenPortEx opens the lower monitor's port and ties it to a Port, which the later calls get back
 * as their handle and use to pass the work down. Between StartDocPort and EndDocPort the thread
 * runs as the printer itself, with the client's token kept in the Port. Tests steer the monitor
 * and read its record through the one Control, whose mutex is let go before any call to the lower
 * monitor.
 */
#include "tests/spooler/pass_monitor.h"

#include <fcntl.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "common/text_encoding.h"
#include "win/errors.h"
#include "win/last_error.h"
#include "win/monitor.h"
#include "win/spooler.h"

namespace passmon {

Control& State() {
  static Control control;
  return control;
}

void Reset() {
  Control& c = State();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.record = Record{};
  // The largest DWORD, so std::min in WritePort never cuts a write short.
  c.maxTake = 0xFFFFFFFF;
  c.refuseStarts = 0;
  c.onWrite = nullptr;
  c.clientFile.clear();
  c.answer = "ANSWER";
  c.failRequests = false;
}

void NoteClient(const std::string& what) {
  std::lock_guard<std::mutex> lock(State().mutex);
  // Test notes and monitor calls share one list, so comparing positions tells which came first;
  // the prefix keeps a note from matching a call.
  State().record.calls.push_back("client:" + what);
}

// Linux has no call that only reads the fsuid; setfsuid with the invalid id -1 changes nothing and
// returns the current one.
std::uint32_t CurrentFsuid() { return static_cast<std::uint32_t>(::setfsuid(static_cast<uid_t>(-1))); }

namespace {

struct Port {
  MONITOR lower{};
  HANDLE lowerPort = nullptr;
  std::u16string printerName;
  // Held only while a job is open: set by the revert in StartDocPort, given back in EndDocPort.
  HANDLE token = nullptr;
  HANDLE printer = nullptr;
  DWORD jobId = 0;
  DWORD writes = 0;
};

void Note(const char* call) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().record.calls.push_back(call);
}

BOOL WINAPI OpenPortEx(LPWSTR pPortName, LPWSTR pPrinterName, PHANDLE pHandle, MONITOR* pMonitor) {
  auto* port = new Port();
  // Copied, so the port does not depend on the caller's table after this call.
  port->lower = *pMonitor;
  port->printerName = pPrinterName ? pPrinterName : u"";
  if (!pMonitor->pfnOpenPort(pPortName, &port->lowerPort)) {
    delete port;
    return FALSE;
  }
  *pHandle = port;
  Note("open");
  return TRUE;
}

BOOL WINAPI StartDocPort(HANDLE hPort, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo) {
  auto* port = static_cast<Port*>(hPort);
  Control& c = State();
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    c.record.calls.push_back("start");
    c.record.startPrinters.push_back(card::Utf16ToUtf8(pPrinterName ? pPrinterName : u""));
    c.record.startJobIds.push_back(JobId);
    c.record.startLevels.push_back(Level);
    auto* info = reinterpret_cast<DOC_INFO_1W*>(pDocInfo);
    c.record.startDocuments.push_back(info && info->pDocName ? card::Utf16ToUtf8(info->pDocName) : "");
    // Refused only after being recorded, so a job refused once and then started shows its id twice
    // in startJobIds.
    if (c.refuseStarts > 0) {
      --c.refuseStarts;
      SetLastError(ERROR_NOT_READY);
      return FALSE;
    }
    c.record.fsuidAtStart = CurrentFsuid();
    // Opened before the revert, so the result shows what the identity the spooler called with may
    // read; 0 means it opened.
    if (!c.clientFile.empty()) {
      int fd = ::open(c.clientFile.c_str(), O_RDONLY | O_CLOEXEC);
      c.record.clientFileErrno = fd >= 0 ? 0 : errno;
      if (fd >= 0) ::close(fd);
    }
  }
  if (!port->lower.pfnStartDocPort(port->lowerPort, pPrinterName, JobId, Level, pDocInfo)) return FALSE;
  port->token = RevertToPrinterSelf();
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    c.record.fsuidAfterRevert = CurrentFsuid();
  }
  port->jobId = JobId;
  port->writes = 0;
  // Opened after the revert, hence as the printer itself; EndDocPort needs it to query and finish
  // the job.
  OpenPrinterW(pPrinterName, &port->printer, nullptr);
  return TRUE;
}

BOOL WINAPI WritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten) {
  auto* port = static_cast<Port*>(hPort);
  Control& c = State();
  std::function<void(DWORD)> hook;
  DWORD take;
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    c.record.calls.push_back("write");
    c.record.offered.push_back(cbBuf);
    // Copied under the lock but run outside it, so a hook may block or call NoteClient without
    // deadlocking.
    hook = c.onWrite;
    take = std::min(cbBuf, c.maxTake);
  }
  ++port->writes;
  if (hook) hook(port->writes);
  DWORD done = 0;
  // The lower port may take less than it is given, so this repeats until the allowed part is
  // through. With 700 offered and maxTake 300, 300 is passed on and reported; with maxTake 0 the
  // write succeeds with 0.
  while (done < take) {
    DWORD written = 0;
    if (!port->lower.pfnWritePort(port->lowerPort, pBuffer + done, take - done, &written)) return FALSE;
    done += written;
  }
  *pcbWritten = done;
  std::lock_guard<std::mutex> lock(c.mutex);
  c.record.taken.push_back(done);
  return TRUE;
}

BOOL WINAPI ReadPort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead) {
  auto* port = static_cast<Port*>(hPort);
  return port->lower.pfnReadPort(port->lowerPort, pBuffer, cbBuffer, pcbRead);
}

BOOL WINAPI EndDocPort(HANDLE hPort) {
  auto* port = static_cast<Port*>(hPort);
  Control& c = State();
  DWORD needed = 0;
  // Asks for the size first. If needed stays 0 the job was not found, and the second call is
  // skipped.
  GetJobW(port->printer, port->jobId, 1, nullptr, 0, &needed);
  std::vector<std::uint8_t> buffer(needed ? needed : 1);
  const bool found = needed && GetJobW(port->printer, port->jobId, 1, buffer.data(), needed, &needed);
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    c.record.calls.push_back("end");
    c.record.endJobFound = found;
    c.record.endJobStatus = found ? reinterpret_cast<JOB_INFO_1W*>(buffer.data())->Status : 0;
  }
  // The client's identity comes back before the lower monitor ends the job, matching the one its
  // start ran under.
  if (port->token) ImpersonatePrinterClient(port->token);
  port->token = nullptr;
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    c.record.fsuidAtEnd = CurrentFsuid();
  }
  port->lower.pfnEndDocPort(port->lowerPort);
  if (port->printer) {
    // Sent last, once the lower port has ended the document and the job's status has been
    // recorded.
    SetJobW(port->printer, port->jobId, 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED);
    ClosePrinter(port->printer);
  }
  port->printer = nullptr;
  return TRUE;
}

BOOL WINAPI ClosePort(HANDLE hPort) {
  auto* port = static_cast<Port*>(hPort);
  port->lower.pfnClosePort(port->lowerPort);
  delete port;
  Note("close");
  return TRUE;
}

BOOL WINAPI GetPrinterDataFromPort(HANDLE hPort, DWORD ControlID, LPWSTR pValueName, LPWSTR lpInBuffer,
                                   DWORD cbInBuffer, LPWSTR lpOutBuffer, DWORD cbOutBuffer, LPDWORD lpcbReturned) {
  auto* port = static_cast<Port*>(hPort);
  // Only request 0 is answered from Control; the others go to the lower monitor.
  if (ControlID != 0)
    return port->lower.pfnGetPrinterDataFromPort(port->lowerPort, ControlID, pValueName, lpInBuffer, cbInBuffer,
                                                 lpOutBuffer, cbOutBuffer, lpcbReturned);
  Control& c = State();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.record.calls.push_back("data");
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(pValueName);
  std::vector<std::uint8_t> name;
  // Read byte by byte up to the first zero byte: a UTF-16 "Ab" yields just 0x41, while a
  // single-byte string comes through whole.
  for (std::size_t i = 0; bytes[i]; ++i) name.push_back(bytes[i]);
  c.record.valueNameBytes.push_back(name);
  c.record.valueNames.push_back(pValueName);
  if (c.failRequests) {
    SetLastError(ERROR_BUSY);
    return FALSE;
  }
  // An answer longer than the buffer is cut: 4 bytes of room for "ANSWER" gives "ANSW", with no
  // terminator.
  const DWORD n = std::min<DWORD>(cbOutBuffer, static_cast<DWORD>(c.answer.size()));
  if (n) std::memcpy(lpOutBuffer, c.answer.data(), n);
  *lpcbReturned = n;
  return TRUE;
}

}  // namespace
}  // namespace passmon

// C linkage and default visibility keep the plain name in the dynamic symbol table, where a loader
// can look it up.
extern "C" __attribute__((visibility("default"))) BOOL WINAPI InitializeMonitorEx(LPWSTR, LPMONITOR pMonitor) {
  *pMonitor = MONITOR{};
  pMonitor->pfnOpenPortEx = passmon::OpenPortEx;
  pMonitor->pfnStartDocPort = passmon::StartDocPort;
  pMonitor->pfnWritePort = passmon::WritePort;
  pMonitor->pfnReadPort = passmon::ReadPort;
  pMonitor->pfnEndDocPort = passmon::EndDocPort;
  pMonitor->pfnClosePort = passmon::ClosePort;
  pMonitor->pfnGetPrinterDataFromPort = passmon::GetPrinterDataFromPort;
  return TRUE;
}
