// Dot access on the two surface formats, raster operations and brush colours: the one place where
// colours meet bits. Colours are 0x00BBGGRR throughout; on a one-bit surface a clear bit reads as
// black (0) and a set bit as white (0xFFFFFF).
#pragma once

#include <vector>

#include "platform/engine/region.h"
#include "win/ddi.h"

namespace engine {

struct Target {
  BYTE* scan0 = nullptr;  // top row
  LONG delta = 0;
  SIZEL size{0, 0};
  ULONG format = 0;
};

// False (last error set) when the surface has no bits or a format the engine does not draw on.
bool TargetOf(const SURFOBJ* pso, Target* target);

ULONG ReadColor(const Target& t, LONG x, LONG y);
// One-bit surfaces take white for colours of at least middle brightness, black for the rest.
void WriteColor(const Target& t, LONG x, LONG y, ULONG color);
bool IsLight(ULONG color);

ULONG Rop3(BYTE rop, ULONG p, ULONG s, ULONG d);
BYTE Rop3OfRop2(ULONG rop2);  // R2_* (1..16); anything else is taken as R2_COPYPEN
bool RopUsesSource(BYTE rop3);
bool RopUsesPattern(BYTE rop3);
bool RopUsesDest(BYTE rop3);

// What a brush lays down at each dot.
struct Ink {
  bool pattern = false;
  ULONG color = 0;
  BYTE rows[8] = {};
  ULONG fore = 0;
  ULONG back = 0;
  bool opaque = true;
  POINTL origin{0, 0};
};

// False (last error ERROR_INVALID_PARAMETER) for a missing brush or a pattern brush the engine did not make.
bool InkOf(BRUSHOBJ* pbo, const POINTL* origin, Ink* paint);
// False where a transparent pattern leaves the dot alone.
bool InkAt(const Ink& paint, LONG x, LONG y, ULONG* color);

// Dots a shape covers inside box (row-major, one byte per dot).
struct Coverage {
  RECTL box{0, 0, 0, 0};
  std::vector<BYTE> on;
  bool At(LONG x, LONG y) const {
    return on[static_cast<size_t>(y - box.top) * static_cast<size_t>(box.right - box.left) +
              static_cast<size_t>(x - box.left)] != 0;
  }
};

// Lays the paint with the raster operation on every dot of the clip region (and of the coverage
// when one is given).
void ApplyInk(const Target& t, const Region& clip, const Coverage* coverage, const Ink& paint, BYTE rop3);

}  // namespace engine
