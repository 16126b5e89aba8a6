// The process heap over malloc.
#include <cstdlib>

#include "win/errors.h"
#include "win/heap.h"
#include "win/last_error.h"

namespace {

// Only its address is used, as a heap handle that is not null.
int g_process_heap;

void* Allocate(SIZE_T bytes, bool zero) {
  // A zero-byte block is still a distinct block, as on the real heap.
  if (bytes == 0) bytes = 1;
  void* block = zero ? std::calloc(1, bytes) : std::malloc(bytes);
  if (!block) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return block;
}

}  // namespace

extern "C" PLATFORM_API HANDLE WINAPI GetProcessHeap(void) { return &g_process_heap; }

extern "C" PLATFORM_API LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes) {
  // Any handle but null will do, since all blocks here come from the one malloc heap.
  if (!hHeap) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return Allocate(dwBytes, (dwFlags & HEAP_ZERO_MEMORY) != 0);
}

extern "C" PLATFORM_API BOOL WINAPI HeapFree(HANDLE hHeap, DWORD, LPVOID lpMem) {
  if (!hHeap) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // free ignores null, so freeing a null block succeeds.
  std::free(lpMem);
  return TRUE;
}

// Only the zeroing flag is looked at; the handle returned is the address of the block itself.
extern "C" PLATFORM_API HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes) {
  return Allocate(uBytes, (uFlags & LMEM_ZEROINIT) != 0);
}

extern "C" PLATFORM_API HLOCAL WINAPI LocalFree(HLOCAL hMem) {
  std::free(hMem);
  // Null means success here; a failure would hand the handle back.
  return nullptr;
}

extern "C" PLATFORM_API HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
  return Allocate(dwBytes, (uFlags & GMEM_ZEROINIT) != 0);
}

extern "C" PLATFORM_API HGLOBAL WINAPI GlobalFree(HGLOBAL hMem) {
  std::free(hMem);
  return nullptr;
}
