// The failure reason of the calling thread.
#pragma once

#include "win/types.h"

extern "C" {
PLATFORM_API DWORD WINAPI GetLastError(void);
PLATFORM_API void WINAPI SetLastError(DWORD dwErrCode);
}
