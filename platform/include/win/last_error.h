// The failure reason of the calling thread.
#pragma once

#include "win/types.h"

#ifdef _WIN32
#include <windows.h>
#else

extern "C" {
PLATFORM_API DWORD WINAPI GetLastError(void);
PLATFORM_API void WINAPI SetLastError(DWORD dwErrCode);
}
#endif  // _WIN32
