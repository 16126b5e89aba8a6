// The few platform services the page logic calls, reached through one record so the job stream
// can be produced and checked without the spooler.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <vector>

#include "render/ribbon_file.h"
#include "win/types.h"

namespace render {

using PrinterWriteFn = BOOL (*)(HANDLE hPrinter, LPVOID bytes, DWORD count, LPDWORD written);
using RibbonReadFn = RibbonInfo (*)();
using LockFn = void (*)();

struct PlatformSeams {
  PrinterWriteFn writePrinter;  // the spooler's WritePrinter
  RibbonReadFn readRibbon;      // ReadRibbonFile
  LockFn enterImageLock;        // the process-wide lock around image work
  LockFn leaveImageLock;
  void (*setLastError)(DWORD error);  // the thread's last error
  // Reads a whole file of at most `limit` bytes (the user's varnish bitmaps); false when it cannot.
  bool (*readFile)(LPCWSTR path, std::size_t limit, std::vector<BYTE>* bytes);
  // Zero-filled memory from the process heap; calloc when not set.
  void* (*allocateZeroed)(std::size_t bytes);
};

PlatformSeams& Seams();

struct HeapDeleter {
  void operator()(void* p) const { std::free(p); }
};
// The format 12 encoder's scratch for one side or varnish image; empty when there is no memory.
using RleScratch = std::unique_ptr<BYTE, HeapDeleter>;
RleScratch AllocateRleScratch();

// Holds the image lock for a scope.
struct ImageLockScope {
  ImageLockScope() {
    if (Seams().enterImageLock) Seams().enterImageLock();
  }
  ~ImageLockScope() {
    if (Seams().leaveImageLock) Seams().leaveImageLock();
  }
  ImageLockScope(const ImageLockScope&) = delete;
  ImageLockScope& operator=(const ImageLockScope&) = delete;
};

}  // namespace render
