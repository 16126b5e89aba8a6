/*
 * Defines the spooler functions under their real names, so code linked with it reaches the current
 * FakeSpooler instead of a spooler. Calls that change something are recorded, while the printer
 * and job queries return fields the test has set. Each function locks the fake's mutex, but
 * ResetSpooler() replaces the fake without it and must not run beside them.
 */
#include "tests/monitor/fake_spooler.h"

#include <cstring>
#include <memory>

#include "win/errors.h"
#include "win/last_error.h"
#include "win/spooler.h"

namespace monitortest {
namespace {

std::unique_ptr<FakeSpooler> gSpooler;
int gPrinterToken = 0;
int gClientToken = 0;

}  // namespace

FakeSpooler& Spooler() {
  if (!gSpooler) gSpooler = std::make_unique<FakeSpooler>();
  return *gSpooler;
}
void ResetSpooler() { gSpooler = std::make_unique<FakeSpooler>(); }
HANDLE FakeToken() { return &gClientToken; }

}  // namespace monitortest

using monitortest::Spooler;

extern "C" {

BOOL WINAPI OpenPrinterW(LPWSTR name, LPHANDLE printer, PRINTER_DEFAULTSW*) {
  std::lock_guard<std::recursive_mutex> lock(Spooler().mutex);
  // A null name is recorded as an empty string, so the two look alike in openedPrinters.
  Spooler().openedPrinters.push_back(name != nullptr ? std::u16string(name) : std::u16string());
  *printer = &monitortest::gPrinterToken;
  return TRUE;
}

BOOL WINAPI ClosePrinter(HANDLE) {
  std::lock_guard<std::recursive_mutex> lock(Spooler().mutex);
  ++Spooler().closedPrinters;
  return TRUE;
}

BOOL WINAPI GetPrinterW(HANDLE, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  std::lock_guard<std::recursive_mutex> lock(Spooler().mutex);
  *needed = sizeof(PRINTER_INFO_2W);
  // The needed size is set before this check, so a caller can ask with no buffer first and then
  // call again. Another level fails with the same error.
  if (level != 2 || buffer == nullptr || size < sizeof(PRINTER_INFO_2W)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  PRINTER_INFO_2W info{};
  info.Attributes = Spooler().printerAttributes;
  std::memcpy(buffer, &info, sizeof info);
  return TRUE;
}

BOOL WINAPI GetJobW(HANDLE, DWORD jobId, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  std::lock_guard<std::recursive_mutex> lock(Spooler().mutex);
  *needed = sizeof(JOB_INFO_1W);
  if (level != 1 || buffer == nullptr || size < sizeof(JOB_INFO_1W)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  JOB_INFO_1W info{};
  info.JobId = jobId;
  // The job number is echoed but selects nothing: each job has the same status.
  info.Status = Spooler().jobStatus;
  std::memcpy(buffer, &info, sizeof info);
  return TRUE;
}

BOOL WINAPI SetJobW(HANDLE, DWORD jobId, DWORD, LPBYTE, DWORD command) {
  std::lock_guard<std::recursive_mutex> lock(Spooler().mutex);
  // Just the job and the command are kept; a test finds the command with HasControl.
  Spooler().jobControls.push_back({jobId, command});
  return TRUE;
}

HANDLE WINAPI RevertToPrinterSelf(void) {
  std::lock_guard<std::recursive_mutex> lock(Spooler().mutex);
  ++Spooler().reverts;
  // A fixed token, so a test can check that the same one comes back in impersonations.
  return monitortest::FakeToken();
}

BOOL WINAPI ImpersonatePrinterClient(HANDLE token) {
  std::lock_guard<std::recursive_mutex> lock(Spooler().mutex);
  Spooler().impersonations.push_back(token);
  return TRUE;
}

}  // extern "C"
