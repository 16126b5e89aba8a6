/*
 * Keeps one error code per thread, so threads never overwrite each other's.
 */
#include "win/last_error.h"

namespace {
thread_local DWORD t_last_error = 0;
}

extern "C" PLATFORM_API DWORD WINAPI GetLastError(void) { return t_last_error; }
extern "C" PLATFORM_API void WINAPI SetLastError(DWORD dwErrCode) { t_last_error = dwErrCode; }
