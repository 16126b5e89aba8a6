// The client side of the spooler as plain functions: each returns an error code (0 on success).
#pragma once

#include "platform/spooler/impersonation.h"
#include "win/spooler.h"
#include "win/types.h"

namespace spooler {

DWORD OpenPrinter(const WCHAR* name, const PRINTER_DEFAULTSW* defaults, HANDLE* out);
DWORD ClosePrinter(HANDLE handle);
DWORD GetPrinterInfo2(HANDLE handle, BYTE* buffer, DWORD size, DWORD* needed);
DWORD SetPrinterInfo2(HANDLE handle, const PRINTER_INFO_2W* info);
DWORD GetDriverInfo2(HANDLE handle, BYTE* buffer, DWORD size, DWORD* needed);
// The job runs later on behalf of `client`.
DWORD StartDoc(HANDLE handle, const DOC_INFO_1W* info, DWORD* jobId, Identity client);
DWORD StartPage(HANDLE handle);
DWORD EndPage(HANDLE handle);
DWORD WriteData(HANDLE handle, const void* data, DWORD size, DWORD* written);
DWORD EndDoc(HANDLE handle);
DWORD AbortDoc(HANDLE handle);

}  // namespace spooler
