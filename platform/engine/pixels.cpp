/*
 * Reads, combines and writes single dots of 1 and 24 bit surfaces, and applies a brush through a
 * clip and an optional coverage mask. Callers first turn a surface into a Target and a brush into
 * an Ink, both of which validate their input, and then hand them to ApplyInk. Colours travel as
 * 0x00BBGGRR with red in the low byte, whatever the surface's format. Plain solid copies take a
 * faster route that must yield the same dots as the general loop.
 */
#include "platform/engine/pixels.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/engine/draw_objects.h"
#include "win/errors.h"
#include "win/last_error.h"

namespace engine {

// Target borrows the surface's bits, so it is usable only while the surface stays locked or
// otherwise alive.
bool TargetOf(const SURFOBJ* pso, Target* target) {
  if (pso == nullptr || pso->pvScan0 == nullptr || pso->sizlBitmap.cx <= 0 || pso->sizlBitmap.cy <= 0 ||
      (pso->iBitmapFormat != BMF_1BPP && pso->iBitmapFormat != BMF_24BPP)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  target->scan0 = static_cast<BYTE*>(pso->pvScan0);
  target->delta = pso->lDelta;
  target->size = pso->sizlBitmap;
  target->format = pso->iBitmapFormat;
  return true;
}

// delta may be negative for bottom-up bitmaps; widening y first keeps the product from being
// computed in 32 bits on 64-bit builds.
static BYTE* RowOf(const Target& t, LONG y) { return t.scan0 + static_cast<ptrdiff_t>(y) * t.delta; }

ULONG ReadColor(const Target& t, LONG x, LONG y) {
  BYTE* row = RowOf(t, y);
  if (t.format == BMF_24BPP) {
    BYTE* p = row + static_cast<size_t>(x) * 3;
    // Memory order is blue, green, red: bytes 10 20 30 (hex) are returned as 0x00102030.
    return static_cast<ULONG>(p[2]) | (static_cast<ULONG>(p[1]) << 8) | (static_cast<ULONG>(p[0]) << 16);
  }
  return (row[x >> 3] & (0x80 >> (x & 7))) ? 0x00FFFFFFu : 0u;
}

// The weights add up to 1000, so grey 128 is the first light grey. Pure green (149685) counts as
// light, pure red (76245) as dark.
bool IsLight(ULONG color) {
  ULONG r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
  return r * 299 + g * 587 + b * 114 >= 128u * 1000u;
}

void WriteColor(const Target& t, LONG x, LONG y, ULONG color) {
  BYTE* row = RowOf(t, y);
  if (t.format == BMF_24BPP) {
    BYTE* p = row + static_cast<size_t>(x) * 3;
    p[0] = static_cast<BYTE>(color >> 16);  // blue
    p[1] = static_cast<BYTE>(color >> 8);   // green
    p[2] = static_cast<BYTE>(color);        // red
    return;
  }
  // The leftmost dot is the highest bit: x = 10 is byte 1, mask 0x20.
  BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
  if (IsLight(color)) {
    row[x >> 3] |= bit;
  } else {
    row[x >> 3] &= static_cast<BYTE>(~bit);
  }
}

ULONG Rop3(BYTE rop, ULONG p, ULONG s, ULONG d) {
  // Each set bit i of the code selects the input combination P = bit 2, S = bit 1, D = bit 0 of i.
  ULONG out = 0;
  for (int i = 0; i < 8; ++i) {
    if ((rop & (1u << i)) == 0) continue;
    ULONG term = ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    out |= term;
  }
  // The complements set the unused top byte, so it is cleared here.
  return out & 0x00FFFFFFu;
}

// Codes outside R2_BLACK..R2_WHITE are treated as R2_COPYPEN. For example R2_XORPEN (7) has table
// 6, true for (P,D) = (0,1) and (1,0), which sets bits 1, 3, 4 and 6 and gives 0x5A.
BYTE Rop3OfRop2(ULONG rop2) {
  if (rop2 < R2_BLACK || rop2 > R2_WHITE) rop2 = R2_COPYPEN;
  // The ROP2 truth table is over (P, D) at bit P*2 + D; spread it over the ROP3's source bit.
  ULONG table = rop2 - 1;
  BYTE rop3 = 0;
  for (int i = 0; i < 8; ++i) {
    int p = (i >> 2) & 1, d = i & 1;
    if (table & (1u << (p * 2 + d))) rop3 |= static_cast<BYTE>(1u << i);
  }
  return rop3;
}

// An operand matters if flipping its bit in the index changes the result. The shift lines up the
// entries with S = 1 and S = 0 and the mask keeps one of each pair; 0xF0 gives 0x3C ^ 0xF0 = 0xCC,
// and 0xCC & 0x33 = 0, so no source. The next two do the same for P and D.
bool RopUsesSource(BYTE rop3) { return ((rop3 >> 2) ^ rop3) & 0x33; }
bool RopUsesPattern(BYTE rop3) { return ((rop3 >> 4) ^ rop3) & 0x0F; }
bool RopUsesDest(BYTE rop3) { return ((rop3 >> 1) ^ rop3) & 0x55; }

bool InkOf(BRUSHOBJ* pbo, const POINTL* origin, Ink* paint) {
  if (pbo == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  *paint = Ink{};
  // An iSolidColor of 0xFFFFFFFF marks a brush that is not solid; only then must pbo be an engine
  // brush record.
  if (pbo->iSolidColor != 0xFFFFFFFFu) {
    paint->color = pbo->iSolidColor & 0x00FFFFFFu;
    return true;
  }
  const Brush* b = FindBrush(pbo);
  if (b == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  paint->pattern = true;
  // The eight rows are copied, so the ink does not refer to the brush afterwards.
  std::copy(b->pattern, b->pattern + 8, paint->rows);
  paint->fore = b->fore;
  paint->back = b->back;
  paint->opaque = b->opaque;
  if (origin != nullptr) paint->origin = *origin;
  return true;
}

// Returns false for a background dot of a transparent pattern, which the caller must leave
// untouched.
bool InkAt(const Ink& paint, LONG x, LONG y, ULONG* color) {
  if (!paint.pattern) {
    *color = paint.color;
    return true;
  }
  // C++ remainders keep the sign, so 8 is added and reduced again: -3 becomes 5, not -3.
  LONG px = ((x - paint.origin.x) % 8 + 8) % 8;
  LONG py = ((y - paint.origin.y) % 8 + 8) % 8;
  if (paint.rows[py] & (0x80 >> px)) {
    *color = paint.fore;
    return true;
  }
  *color = paint.back;
  return paint.opaque;
}

namespace {

// The dots [left, right) of a one-bit row set or cleared: whole bytes at once between the two ends.
void FillBits(BYTE* row, LONG left, LONG right, bool light) {
  auto apply = [&](LONG at, BYTE bits) { row[at] = light ? static_cast<BYTE>(row[at] | bits) : static_cast<BYTE>(row[at] & ~bits); };
  // Needs left < right. For [3, 21) the first byte is 0 with head 0x1F, the last is 2 with tail
  // 0xF8, and byte 1 is filled whole.
  const LONG first = left >> 3, last = (right - 1) >> 3;
  const BYTE head = static_cast<BYTE>(0xFF >> (left & 7)), tail = static_cast<BYTE>(0xFF << (7 - ((right - 1) & 7)));
  // Both ends in one byte: only the bits common to head and tail may change.
  if (first == last) {
    apply(first, static_cast<BYTE>(head & tail));
    return;
  }
  apply(first, head);
  if (last > first + 1) std::memset(row + first + 1, light ? 0xFF : 0x00, static_cast<size_t>(last - first - 1));
  apply(last, tail);
}

// A solid colour copied on: whole rows at a time, the same dots as the general walk below.
void CopySolid(const Target& t, const RECTL& area, const Coverage* coverage, ULONG color) {
  const BYTE blue = static_cast<BYTE>(color >> 16), green = static_cast<BYTE>(color >> 8), red = static_cast<BYTE>(color);
  const bool light = IsLight(color);
  const size_t coverageWidth = coverage != nullptr ? static_cast<size_t>(coverage->box.right - coverage->box.left) : 0;
  for (LONG y = area.top; y < area.bottom; ++y) {
    BYTE* row = RowOf(t, y);
    if (coverage == nullptr && t.format != BMF_24BPP) {
      FillBits(row, area.left, area.right, light);
      continue;
    }
    // Shifted by the box's left edge so that it is indexed with surface x. This relies on the area
    // lying inside the coverage box, which ApplyInk ensures.
    const BYTE* on = coverage == nullptr ? nullptr
                                         : coverage->on.data() + static_cast<size_t>(y - coverage->box.top) * coverageWidth -
                                               static_cast<size_t>(coverage->box.left);
    const auto put = [&](LONG x) {
      if (t.format == BMF_24BPP) {
        BYTE* p = row + static_cast<size_t>(x) * 3;
        p[0] = blue;
        p[1] = green;
        p[2] = red;
      } else if (light) {
        row[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
      } else {
        row[x >> 3] &= static_cast<BYTE>(~(0x80 >> (x & 7)));
      }
    };
    for (LONG x = area.left; x < area.right;) {
      // Eight dots of coverage at once where they are all off or all on (a shape's outside and inside).
      if (on != nullptr && area.right - x >= 8) {
        // Coverage holds one byte per dot, so eight dots compare as one integer; memcpy works at
        // any alignment. A mixed group falls through to the dot-by-dot loop.
        std::uint64_t eight;
        std::memcpy(&eight, on + x, 8);
        if (eight == 0 || eight == 0x0101010101010101ull) {
          if (eight != 0) {
            for (LONG k = x; k < x + 8; ++k) put(k);
          }
          x += 8;
          continue;
        }
      }
      // With coverage, at most eight dots are done before the group test is tried again; without
      // it the whole row is done in one go.
      const LONG end = on != nullptr ? std::min<LONG>(area.right, x + 8) : area.right;
      for (; x < end; ++x) {
        if (on == nullptr || on[x] != 0) put(x);
      }
    }
  }
}

}  // namespace

// The rectangles of clip should not overlap, since a dot in two of them is combined twice and an
// XOR would undo itself. The source operand is passed as 0, so rop3 should be a code that reads no
// source.
void ApplyInk(const Target& t, const Region& clip, const Coverage* coverage, const Ink& paint, BYTE rop3) {
  RECTL surface{0, 0, t.size.cx, t.size.cy};
  const bool plainCopy = rop3 == 0xF0 && !paint.pattern;
  for (const RECTL& r : clip) {
    // Cutting to the surface keeps the unchecked dot access below within the bitmap, even for a
    // clip that reaches outside it.
    RECTL area = Intersect(r, surface);
    if (coverage != nullptr) area = Intersect(area, coverage->box);
    if (IsEmpty(area)) continue;
    if (plainCopy) {
      CopySolid(t, area, coverage, paint.color);
      continue;
    }
    for (LONG y = area.top; y < area.bottom; ++y) {
      for (LONG x = area.left; x < area.right; ++x) {
        if (coverage != nullptr && !coverage->At(x, y)) continue;
        ULONG p = 0;
        if (!InkAt(paint, x, y, &p)) continue;
        WriteColor(t, x, y, Rop3(rop3, p, 0, ReadColor(t, x, y)));
      }
    }
  }
}

}  // namespace engine
