// The process heap and the local/global allocators.
#pragma once

#include "win/types.h"

#ifdef _WIN32
#include <windows.h>
#else

#define HEAP_NO_SERIALIZE 0x00000001u
#define HEAP_GENERATE_EXCEPTIONS 0x00000004u
// Without this flag the contents of a new block are undefined.
#define HEAP_ZERO_MEMORY 0x00000008u

#define LMEM_FIXED 0x0000u
#define LMEM_ZEROINIT 0x0040u
// 0x0000 | 0x0040 = 0x0040: zeroed memory at a fixed address, so the returned handle can be used
// directly as a pointer.
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define GMEM_FIXED 0x0000u
#define GMEM_ZEROINIT 0x0040u
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

extern "C" {
PLATFORM_API HANDLE WINAPI GetProcessHeap(void);
PLATFORM_API LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes);
PLATFORM_API BOOL WINAPI HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem);
PLATFORM_API HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes);
// Returns null on success and the handle itself on failure, the reverse of HeapFree's BOOL.
PLATFORM_API HLOCAL WINAPI LocalFree(HLOCAL hMem);
PLATFORM_API HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
PLATFORM_API HGLOBAL WINAPI GlobalFree(HGLOBAL hMem);
}
#endif  // _WIN32
