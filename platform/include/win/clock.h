// Sleeping and the tick count; both run on the platform clock, which tests speed up.
#pragma once

#include "win/types.h"

#ifdef _WIN32
#include <windows.h>
#else

extern "C" {
PLATFORM_API void WINAPI Sleep(DWORD dwMilliseconds);
// Platform milliseconds since the clock started; wraps after 49.7 days as on the real system.
PLATFORM_API DWORD WINAPI GetTickCount(void);
PLATFORM_API ULONGLONG WINAPI GetTickCount64(void);
}
#endif  // _WIN32
