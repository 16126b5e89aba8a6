/*
 * Wraps a lower port monitor: opening a port creates a Port that holds the lower monitor's
 * function table and handle, and job calls are forwarded through it. Printer requests never go
 * down; they are looked up in a table the test fills beforehand. The test's side and the monitor's
 * side meet in one Control, whose mutex guards the table and both records. InitializeMonitorEx
 * hands out the functions that tie this together.
 */
#include "tests/ui/stub_monitor.h"

#include <algorithm>
#include <cstring>

#include "common/text_encoding.h"
#include "win/errors.h"
#include "win/last_error.h"
#include "win/monitor.h"
#include "win/spooler.h"

namespace stubmon {

// Built once on first use, even if several threads arrive together. The reference comes back
// unlocked, so a caller must hold the mutex while touching the containers.
Control& State() {
  static Control control;
  return control;
}

void Reset() {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().answers.clear();
  State().requests.clear();
  State().documents.clear();
}

void Answer(const std::string& request, const std::string& answer) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().answers[request] = answer;
}

// The copy is made before the lock is released, so the caller can look through it while new
// requests arrive.
std::vector<std::string> Requests() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().requests;
}

std::vector<std::string> Documents() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().documents;
}

namespace {

struct Port {
  MONITOR lower{};
  HANDLE lowerPort = nullptr;
};

BOOL WINAPI OpenPortEx(LPWSTR pPortName, LPWSTR, PHANDLE pHandle, MONITOR* pMonitor) {
  auto* port = new Port();
  port->lower = *pMonitor;
  // On failure the wrapper is freed and *pHandle is left as it was, so there is nothing for the
  // caller to close.
  if (!pMonitor->pfnOpenPort(pPortName, &port->lowerPort)) {
    delete port;
    return FALSE;
  }
  *pHandle = port;
  return TRUE;
}

BOOL WINAPI StartDocPort(HANDLE hPort, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo) {
  auto* port = static_cast<Port*>(hPort);
  auto* info = reinterpret_cast<DOC_INFO_1W*>(pDocInfo);
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    // Noted before the lower monitor is asked, so a job it refuses is listed too. A job without a
    // name adds an empty string, which keeps one entry per call.
    State().documents.push_back(info != nullptr && info->pDocName != nullptr ? card::Utf16ToUtf8(info->pDocName) : "");
  }
  return port->lower.pfnStartDocPort(port->lowerPort, pPrinterName, JobId, Level, pDocInfo);
}

BOOL WINAPI WritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten) {
  auto* port = static_cast<Port*>(hPort);
  return port->lower.pfnWritePort(port->lowerPort, pBuffer, cbBuf, pcbWritten);
}

// Succeeds with zero bytes without asking the lower port.
BOOL WINAPI ReadPort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead) {
  *pcbRead = 0;
  return TRUE;
}

BOOL WINAPI EndDocPort(HANDLE hPort) {
  auto* port = static_cast<Port*>(hPort);
  return port->lower.pfnEndDocPort(port->lowerPort);
}

BOOL WINAPI ClosePort(HANDLE hPort) {
  auto* port = static_cast<Port*>(hPort);
  BOOL ok = port->lower.pfnClosePort(port->lowerPort);
  // The wrapper goes even if the lower close failed, so the handle must not be used again.
  delete port;
  return ok;
}

BOOL WINAPI GetPrinterDataFromPort(HANDLE, DWORD, LPWSTR pValueName, LPWSTR, DWORD, LPWSTR lpOutBuffer,
                                   DWORD cbOutBuffer, LPDWORD lpcbReturned) {
  // Command bytes stand where the text would: they end at the first zero byte.
  std::string request(reinterpret_cast<const char*>(pValueName));
  std::string answer;
  bool known = false;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    // Recorded before the lookup, so requests without an answer are listed as well.
    State().requests.push_back(request);
    auto it = State().answers.find(request);
    known = it != State().answers.end();
    if (known) answer = it->second;
  }
  if (!known) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  // A long answer is cut without an error: 5 bytes into a 3-byte buffer copy 3 and report 3. No
  // terminator is added.
  DWORD count = static_cast<DWORD>(std::min<std::size_t>(answer.size(), cbOutBuffer));
  if (lpOutBuffer != nullptr) std::memcpy(lpOutBuffer, answer.data(), count);
  if (lpcbReturned != nullptr) *lpcbReturned = count;
  return TRUE;
}

}  // namespace
}  // namespace stubmon

extern "C" __attribute__((visibility("default"))) BOOL WINAPI InitializeMonitorEx(LPWSTR, LPMONITOR pMonitor) {
  std::memset(pMonitor, 0, sizeof(MONITOR));
  pMonitor->pfnOpenPortEx = stubmon::OpenPortEx;
  pMonitor->pfnStartDocPort = stubmon::StartDocPort;
  pMonitor->pfnWritePort = stubmon::WritePort;
  pMonitor->pfnReadPort = stubmon::ReadPort;
  pMonitor->pfnEndDocPort = stubmon::EndDocPort;
  pMonitor->pfnClosePort = stubmon::ClosePort;
  pMonitor->pfnGetPrinterDataFromPort = stubmon::GetPrinterDataFromPort;
  return TRUE;
}
