// Debug output; the host decides whether it is shown (host::EnableDebugOutput).
#pragma once

#include "win/types.h"

#ifdef _WIN32
#include <windows.h>
#else

extern "C" {
PLATFORM_API void WINAPI OutputDebugStringA(LPCSTR lpOutputString);
PLATFORM_API void WINAPI OutputDebugStringW(LPCWSTR lpOutputString);
}
#endif  // _WIN32
