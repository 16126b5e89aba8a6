// Print spooler records and client-side calls.
#pragma once

#include <cstddef>

#include "win/devmode.h"
#include "win/types.h"

#ifdef _WIN32
#include <windows.h>
#include <winspool.h>
#else

// The day of the week stands between month and day, so a positional initializer must not go
// straight from month to day.
struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

// Thirteen pointers come first and eight DWORDs last, so the record has no padding: 136 bytes with
// 8-byte pointers, 84 with 4-byte ones. The strings a query returns lie in the same buffer as the
// record and last only as long as it does.
struct PRINTER_INFO_2W {
  LPWSTR pServerName;
  LPWSTR pPrinterName;
  LPWSTR pShareName;
  LPWSTR pPortName;
  LPWSTR pDriverName;
  LPWSTR pComment;
  LPWSTR pLocation;
  LPDEVMODEW pDevMode;
  LPWSTR pSepFile;
  LPWSTR pPrintProcessor;
  LPWSTR pDatatype;
  LPWSTR pParameters;
  PVOID pSecurityDescriptor;
  // A combination of PRINTER_ATTRIBUTE_ bits.
  DWORD Attributes;
  DWORD Priority;
  DWORD DefaultPriority;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD Status;
  DWORD cJobs;
  DWORD AveragePPM;
};
using PRINTER_INFO_2 = PRINTER_INFO_2W;

// With 8-byte pointers, four bytes of padding follow cVersion, which puts pName at offset 8 and
// makes the record 48 bytes.
struct DRIVER_INFO_2W {
  DWORD cVersion;
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDriverPath;
  LPWSTR pDataFile;
  LPWSTR pConfigFile;
};
using DRIVER_INFO_2 = DRIVER_INFO_2W;

struct DOC_INFO_1W {
  LPWSTR pDocName;
  LPWSTR pOutputFile;
  LPWSTR pDatatype;
};
using DOC_INFO_1 = DOC_INFO_1W;

// JobId is padded to pointer size like the version in DRIVER_INFO_2W, so the first string is at
// offset 8 in a 64-bit build.
struct JOB_INFO_1W {
  DWORD JobId;
  LPWSTR pPrinterName;
  LPWSTR pMachineName;
  LPWSTR pUserName;
  LPWSTR pDocument;
  LPWSTR pDatatype;
  // Status as text; when it is null, the JOB_STATUS_ bits in Status describe the job.
  LPWSTR pStatus;
  DWORD Status;
  DWORD Priority;
  DWORD Position;
  DWORD TotalPages;
  DWORD PagesPrinted;
  SYSTEMTIME Submitted;
};
using JOB_INFO_1 = JOB_INFO_1W;

struct PRINTER_DEFAULTSW {
  LPWSTR pDatatype;
  LPDEVMODEW pDevMode;
  ACCESS_MASK DesiredAccess;
};
using PRINTER_DEFAULTS = PRINTER_DEFAULTSW;

#define PRINTER_ATTRIBUTE_DEFAULT 0x00000004
#define PRINTER_ATTRIBUTE_LOCAL 0x00000040
#define PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS 0x00000100
#define PRINTER_ATTRIBUTE_WORK_OFFLINE 0x00000400

#define STANDARD_RIGHTS_REQUIRED 0x000F0000
#define PRINTER_ACCESS_ADMINISTER 0x00000004
#define PRINTER_ACCESS_USE 0x00000008
// Works out to 0x000F000C.
#define PRINTER_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_USE)

// Job states are separate bits and can be set together: a job that is printing while out of paper
// has 0x10 | 0x40 = 0x50. Test them with a mask, not with equality.
#define JOB_STATUS_PAUSED 0x00000001
#define JOB_STATUS_ERROR 0x00000002
#define JOB_STATUS_DELETING 0x00000004
#define JOB_STATUS_SPOOLING 0x00000008
#define JOB_STATUS_PRINTING 0x00000010
#define JOB_STATUS_OFFLINE 0x00000020
#define JOB_STATUS_PAPEROUT 0x00000040
#define JOB_STATUS_PRINTED 0x00000080
#define JOB_STATUS_DELETED 0x00000100
#define JOB_STATUS_USER_INTERVENTION 0x00000400
#define JOB_STATUS_RESTART 0x00000800
#define JOB_STATUS_COMPLETE 0x00001000

// Commands for SetJobW are plain numbers, one to a call. They must not be combined: PAUSE | RESUME
// would be 3, which is CANCEL.
#define JOB_CONTROL_PAUSE 1
#define JOB_CONTROL_RESUME 2
#define JOB_CONTROL_CANCEL 3
#define JOB_CONTROL_RESTART 4
#define JOB_CONTROL_DELETE 5
#define JOB_CONTROL_SENT_TO_PRINTER 6
#define JOB_CONTROL_LAST_PAGE_EJECTED 7

// The same names and values as in win/registry.h. When that header comes first these lines define
// them again, which the preprocessor accepts only while both definitions are identical, so change
// them together.
#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7

extern "C" {
PLATFORM_API BOOL WINAPI OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter, PRINTER_DEFAULTSW* pDefault);
PLATFORM_API BOOL WINAPI ClosePrinter(HANDLE hPrinter);
// Callers usually ask twice: a first call with too small a buffer fails and stores the size needed
// in *pcbNeeded, and a second call passes a buffer of that size. The size covers the strings as
// well as the record.
PLATFORM_API BOOL WINAPI GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded);
PLATFORM_API BOOL WINAPI SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command);
PLATFORM_API BOOL WINAPI GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                                           DWORD cbBuf, LPDWORD pcbNeeded);
// Returns the job's number, or 0 on failure. Pages and data follow in order: StartPagePrinter,
// WritePrinter, EndPagePrinter, then EndDocPrinter once for the job.
PLATFORM_API DWORD WINAPI StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo);
PLATFORM_API BOOL WINAPI StartPagePrinter(HANDLE hPrinter);
PLATFORM_API BOOL WINAPI WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten);
PLATFORM_API BOOL WINAPI EndPagePrinter(HANDLE hPrinter);
PLATFORM_API BOOL WINAPI EndDocPrinter(HANDLE hPrinter);
PLATFORM_API BOOL WINAPI AbortPrinter(HANDLE hPrinter);
// Unlike its BOOL neighbours this returns an error code, so 0 means success.
PLATFORM_API DWORD WINAPI GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                                          LPDWORD pcbNeeded);
PLATFORM_API BOOL WINAPI GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded);
PLATFORM_API BOOL WINAPI SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command);
// The token returned is the one to hand to ImpersonatePrinterClient when the work under the
// process's own account is done.
PLATFORM_API HANDLE WINAPI RevertToPrinterSelf(void);
PLATFORM_API BOOL WINAPI ImpersonatePrinterClient(HANDLE hToken);
}
#endif  // _WIN32

// The checks from here on stand outside the #ifdef, so they also compile against the platform's
// own headers. Offsets are given in pointer sizes to hold for 32-bit and 64-bit builds alike.
static_assert(sizeof(SYSTEMTIME) == 16);
static_assert(offsetof(PRINTER_INFO_2W, pPortName) == 3 * sizeof(void*));
static_assert(offsetof(PRINTER_INFO_2W, pDevMode) == 7 * sizeof(void*));
static_assert(offsetof(PRINTER_INFO_2W, Attributes) == 13 * sizeof(void*));
static_assert(sizeof(PRINTER_INFO_2W) == 13 * sizeof(void*) + 8 * 4);
static_assert(offsetof(DRIVER_INFO_2W, pName) == sizeof(void*));
static_assert(offsetof(DRIVER_INFO_2W, pDataFile) == 4 * sizeof(void*));
static_assert(sizeof(DRIVER_INFO_2W) == 6 * sizeof(void*));
static_assert(sizeof(DOC_INFO_1W) == 3 * sizeof(void*));
static_assert(offsetof(JOB_INFO_1W, pPrinterName) == sizeof(void*));
static_assert(offsetof(JOB_INFO_1W, Status) == 7 * sizeof(void*));
