// String tables compiled into each library.
#pragma once

#include "win/types.h"

#ifdef _WIN32
#include <windows.h>
#else

extern "C" {
// Copies string uID of the module's table into lpBuffer (at most cchBufferMax - 1 characters, then a zero) and
// returns the characters copied. With cchBufferMax 0, stores a pointer to the read-only text in *(LPWSTR*)lpBuffer
// and returns its length. 0 when the module has no such string.
PLATFORM_API int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);
}
#endif  // _WIN32
