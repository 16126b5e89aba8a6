// The spooler's Windows-facing calls: argument checks, the plain functions, the last error.
#include "platform/spooler/client_calls.h"
#include "platform/spooler/impersonation.h"
#include "platform/spooler/job_control.h"
#include "platform/spooler/printer_data.h"
#include "win/errors.h"
#include "win/last_error.h"
#include "win/spooler.h"

namespace {

// Every call works on the root's files as the spooler, whoever the calling thread acts for.
#define AS_SPOOLER spooler::AsSpooler asSpooler

// Turns a plain function's code into the Windows convention. On success the last error is left as
// it was, so a caller may read it only after FALSE.
BOOL Result(DWORD error) {
  if (error) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

}  // namespace

extern "C" {

// The plain function takes the defaults before the handle's address, the reverse of the order
// here.
BOOL WINAPI OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter, PRINTER_DEFAULTSW* pDefault) {
  AS_SPOOLER;
  return Result(spooler::OpenPrinter(pPrinterName, pDefault, phPrinter));
}

// A document still open is ended first, as by EndDocPrinter; a client that wants it discarded has
// to call AbortPrinter before closing.
BOOL WINAPI ClosePrinter(HANDLE hPrinter) {
  AS_SPOOLER;
  return Result(spooler::ClosePrinter(hPrinter));
}

// Usually called twice: a null or too small buffer fails with ERROR_INSUFFICIENT_BUFFER, but
// *pcbNeeded then holds the size for the second call.
BOOL WINAPI GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) {
  if (Level != 2) return Result(ERROR_INVALID_LEVEL);
  AS_SPOOLER;
  return Result(spooler::GetPrinterInfo2(hPrinter, pPrinter, cbBuf, pcbNeeded));
}

// Of the level 2 structure only Attributes and, when not null, pDevMode are stored.
BOOL WINAPI SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command) {
  if (Level != 2) return Result(ERROR_INVALID_LEVEL);
  if (Command != 0) return Result(ERROR_INVALID_PARAMETER);
  AS_SPOOLER;
  return Result(spooler::SetPrinterInfo2(hPrinter, reinterpret_cast<const PRINTER_INFO_2W*>(pPrinter)));
}

BOOL WINAPI GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                              LPDWORD pcbNeeded) {
  if (Level != 2) return Result(ERROR_INVALID_LEVEL);
  AS_SPOOLER;
  return Result(spooler::GetDriverInfo2(hPrinter, pDriverInfo, cbBuf, pcbNeeded));
}

DWORD WINAPI StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) {
  if (Level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return 0;
  }
  AS_SPOOLER;
  DWORD jobId = 0;
  // The job records the client's identity, not the spooler's that the thread has taken on by now:
  // the despool thread later switches to it to print. A failure returns 0 in place of a job id.
  if (!Result(spooler::StartDoc(hPrinter, reinterpret_cast<const DOC_INFO_1W*>(pDocInfo), &jobId, asSpooler.client()))) return 0;
  return jobId;
}

BOOL WINAPI StartPagePrinter(HANDLE hPrinter) {
  AS_SPOOLER;
  return Result(spooler::StartPage(hPrinter));
}

BOOL WINAPI WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  // WriteData zeroes the count before any other check, so a null pointer has to be stopped here.
  if (!pcWritten) return Result(ERROR_INVALID_PARAMETER);
  AS_SPOOLER;
  return Result(spooler::WriteData(hPrinter, pBuf, cbBuf, pcWritten));
}

// Without an open page this succeeds and counts nothing.
BOOL WINAPI EndPagePrinter(HANDLE hPrinter) {
  AS_SPOOLER;
  return Result(spooler::EndPage(hPrinter));
}

BOOL WINAPI EndDocPrinter(HANDLE hPrinter) {
  AS_SPOOLER;
  return Result(spooler::EndDoc(hPrinter));
}

BOOL WINAPI AbortPrinter(HANDLE hPrinter) {
  AS_SPOOLER;
  return Result(spooler::AbortDoc(hPrinter));
}

DWORD WINAPI GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                             LPDWORD pcbNeeded) {
  AS_SPOOLER;
  // The error code is itself the return value here, so it bypasses Result and the last error is
  // not set from it.
  return spooler::GetPrinterData(hPrinter, pValueName, pType, pData, nSize, pcbNeeded, asSpooler.client());
}

BOOL WINAPI GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded) {
  if (Level != 1) return Result(ERROR_INVALID_LEVEL);
  AS_SPOOLER;
  return Result(spooler::GetJobInfo1(hPrinter, JobId, pJob, cbBuf, pcbNeeded));
}

BOOL WINAPI SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command) {
  // Only job controls are offered; changing a job's details is not.
  if (pJob) return Result(ERROR_INVALID_LEVEL);
  AS_SPOOLER;
  return Result(spooler::ControlJob(hPrinter, JobId, Command));
}

HANDLE WINAPI RevertToPrinterSelf(void) {
  // The token must capture the thread's identity before the switch below replaces it. AS_SPOOLER
  // is left out because that identity is what this call reads and changes.
  HANDLE token = spooler::NewToken(spooler::ThreadIdentity());
  spooler::SwitchThreadIdentity(spooler::SelfIdentity());
  return token;
}

BOOL WINAPI ImpersonatePrinterClient(HANDLE hToken) {
  spooler::Identity identity;
  // A refused token leaves the thread's identity unchanged.
  if (!hToken || !spooler::TakeToken(hToken, &identity)) return Result(ERROR_INVALID_HANDLE);
  spooler::SwitchThreadIdentity(identity);
  return TRUE;
}

}  // extern "C"
