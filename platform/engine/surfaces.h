// Engine surfaces (bitmaps the engine owns or wraps) and palettes.
#pragma once

#include <vector>

#include "win/ddi.h"

namespace engine {

struct Surface {
  SURFOBJ so;  // first, so the SURFOBJ the engine hands out leads back to its record
  std::vector<BYTE> bits;
  FLONG hooks = 0;
  int locks = 0;
  bool deleted = false;  // deleted while locked: freed at the last unlock
};

struct Palette {
  ULONG mode = 0;
  std::vector<ULONG> colors;
};

// Rows of the given format and width, rounded up to whole 32-bit words; 0 for unknown formats.
LONG RowBytes(ULONG format, LONG width);
ULONG BitsPerDot(ULONG format);

HBITMAP CreateBitmap(SIZEL size, LONG rowBytes, ULONG format, FLONG flags, PVOID bits);
BOOL AssociateSurface(HSURF hsurf, HDEV hdev, FLONG hooks);
BOOL DeleteSurface(HSURF hsurf);
SURFOBJ* LockSurface(HSURF hsurf);
void UnlockSurface(SURFOBJ* pso);
Surface* FindSurface(HSURF hsurf);
FLONG SurfaceHooks(HSURF hsurf);

HPALETTE CreatePalette(ULONG mode, ULONG count, const ULONG* colors);
BOOL DeletePalette(HPALETTE hpal);

// The driver record of an engine device (a device context's), or null for a device we do not know.
DHPDEV DriverRecordOf(HDEV hdev);

}  // namespace engine
