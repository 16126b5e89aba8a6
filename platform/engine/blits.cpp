// Block transfers between engine bitmaps: raster-operation blits, copies and nearest-neighbour
// stretches, on both formats.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/engine/draw_objects.h"
#include "platform/engine/pixels.h"
#include "platform/engine/punts.h"
#include "win/errors.h"
#include "win/last_error.h"

namespace engine {
namespace {

// Returns FALSE so that a failed check can set the error and leave in one statement.
BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// The device colour of a source dot: one-bit sources go through the translation (index 0 black,
// 1 white without one); 24-bit sources already hold device colours.
ULONG SourceColor(const Target& src, LONG x, LONG y, const XLATEOBJ* pxlo) {
  ULONG raw = ReadColor(src, x, y);
  if (src.format != BMF_1BPP) return raw;
  ULONG index = raw != 0 ? 1 : 0;
  // The table counts only when it is flagged, present and not empty; otherwise the black and white
  // default below applies.
  if (pxlo != nullptr && (pxlo->flXlate & XO_TABLE) != 0 && pxlo->pulXlate != nullptr && pxlo->cEntries > 0) {
    return Translate(pxlo, index);
  }
  return index ? 0x00FFFFFFu : 0u;
}

// The source dots of a rectangle, read before anything is written (source and target may be one bitmap).
struct SourceCopy {
  // The part of the bitmap that was read; colors holds its dots row by row. At does no range
  // check, so test the point with Contains first. With a box from (2,1) to (5,3), At(4,2) reads
  // entry 1 * 3 + 2 = 5.
  RECTL box{0, 0, 0, 0};
  std::vector<ULONG> colors;
  ULONG At(LONG x, LONG y) const {
    return colors[static_cast<size_t>(y - box.top) * static_cast<size_t>(box.right - box.left) +
                  static_cast<size_t>(x - box.left)];
  }
};

// Clips the wanted rectangle to the bitmap and stores translated colours, so later steps need
// neither the source surface nor the translation. If nothing overlaps, colors stays empty and At
// must not be called.
SourceCopy ReadSource(const Target& src, const RECTL& want, const XLATEOBJ* pxlo) {
  SourceCopy copy;
  copy.box = Intersect(want, RECTL{0, 0, src.size.cx, src.size.cy});
  if (IsEmpty(copy.box)) return copy;
  copy.colors.resize(static_cast<size_t>(copy.box.right - copy.box.left) * (copy.box.bottom - copy.box.top));
  size_t i = 0;
  for (LONG y = copy.box.top; y < copy.box.bottom; ++y) {
    for (LONG x = copy.box.left; x < copy.box.right; ++x) copy.colors[i++] = SourceColor(src, x, y, pxlo);
  }
  return copy;
}

// The right and bottom edges are outside, as in the other rectangles here.
bool Contains(const RECTL& r, LONG x, LONG y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// A source coordinate, kept inside LONG however far off the caller's origin lies.
LONG Offset(LONG origin, LONG delta) {
  LONGLONG v = static_cast<LONGLONG>(origin) + delta;
  // The sum is formed in 64 bits and then limited. A limited coordinate lies outside any bitmap
  // smaller than 0x40000000 dots a side, so it is skipped like any other missing source dot.
  return static_cast<LONG>(std::clamp<LONGLONG>(v, -0x40000000LL, 0x40000000LL));
}

// A plain copy between two different colour bitmaps: whole row pieces.
BOOL CopyRows(const Target& t, const Target& src, const Region& clip, const RECTL& trg, POINTL srcOrg) {
  RECTL from{0, 0, src.size.cx, src.size.cy};
  for (const RECTL& r : clip) {
    // The part of r whose source dots exist.
    RECTL have{r.left, r.top, r.right, r.bottom};
    // Each source edge is moved into target coordinates. With trg.left 10, srcOrg.x -3 and a
    // source 20 wide, the dots available run from 13 up to 33: target 13 takes source 0 and target
    // 32 takes source 19.
    have.left = std::max(have.left, trg.left - srcOrg.x + from.left);
    have.top = std::max(have.top, trg.top - srcOrg.y + from.top);
    have.right = std::min(have.right, trg.left - srcOrg.x + from.right);
    have.bottom = std::min(have.bottom, trg.top - srcOrg.y + from.bottom);
    if (IsEmpty(have)) continue;
    size_t bytes = static_cast<size_t>(have.right - have.left) * 3;
    for (LONG y = have.top; y < have.bottom; ++y) {
      LONG sx = srcOrg.x + (have.left - trg.left), sy = srcOrg.y + (y - trg.top);
      // The row step may be negative, so the offset is computed as a signed pointer difference.
      // Both bitmaps hold 3 bytes per dot here.
      const BYTE* in = src.scan0 + static_cast<ptrdiff_t>(sy) * src.delta + static_cast<ptrdiff_t>(sx) * 3;
      BYTE* out = t.scan0 + static_cast<ptrdiff_t>(y) * t.delta + static_cast<ptrdiff_t>(have.left) * 3;
      std::memcpy(out, in, bytes);
    }
  }
  return TRUE;
}

}  // namespace

// Combines source, pattern and target dot by dot, after a shortcut for plain copies. Source dots
// are gathered before the first write, so overlapping moves within one bitmap come out right.
// Target dots whose source lies outside its bitmap are left unchanged.
BOOL BitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
            POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4) {
  Target t;
  if (!TargetOf(psoTrg, &t)) return FALSE;
  if (prclTrg == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  // The low byte is the operation for set mask dots, the high byte the one for clear dots. 0xAACC
  // copies the source where the mask is set and keeps the target elsewhere; 0xCCCC has equal
  // halves and needs no mask.
  BYTE fore = static_cast<BYTE>(rop4 & 0xFF);
  BYTE back = static_cast<BYTE>((rop4 >> 8) & 0xFF);
  Target mask;
  bool masked = fore != back;
  if (masked && (!TargetOf(psoMask, &mask) || mask.format != BMF_1BPP)) return Fail(ERROR_INVALID_PARAMETER);
  bool needSource = RopUsesSource(fore) || RopUsesSource(back);
  bool needPattern = RopUsesPattern(fore) || RopUsesPattern(back);

  RECTL trg = Normalized(*prclTrg);
  POINTL srcOrg = pptlSrc != nullptr ? *pptlSrc : POINTL{0, 0};
  POINTL maskOrg = pptlMask != nullptr ? *pptlMask : POINTL{0, 0};
  Target src;
  SourceCopy source;
  // Whole rows can be copied only when no mask, translation or format change is involved. The two
  // bitmaps must also differ, because CopyRows writes as it reads and memcpy does not allow
  // overlap.
  if (needSource && !masked && fore == 0xCC && pxlo == nullptr && TargetOf(psoSrc, &src) && src.format == BMF_24BPP &&
      t.format == BMF_24BPP && src.scan0 != t.scan0) {
    return CopyRows(t, src, IntersectRegion(ClipRectangles(pco, t.size), trg), trg, srcOrg);
  }
  if (needSource) {
    if (!TargetOf(psoSrc, &src)) return FALSE;
    // Only the source under the visible part of the target is read.
    RECTL seen = BoundsOf(IntersectRegion(ClipRectangles(pco, t.size), trg));
    RECTL want{Offset(srcOrg.x, seen.left - trg.left), Offset(srcOrg.y, seen.top - trg.top),
               Offset(srcOrg.x, seen.right - trg.left), Offset(srcOrg.y, seen.bottom - trg.top)};
    source = ReadSource(src, want, pxlo);
  }
  Ink ink;
  // The brush is resolved only if one of the two operations uses it, so other calls may pass none.
  if (needPattern && !InkOf(pbo, pptlBrush, &ink)) return FALSE;

  Region clip = IntersectRegion(ClipRectangles(pco, t.size), trg);
  for (const RECTL& r : clip) {
    for (LONG y = r.top; y < r.bottom; ++y) {
      for (LONG x = r.left; x < r.right; ++x) {
        LONG sx = Offset(srcOrg.x, x - trg.left), sy = Offset(srcOrg.y, y - trg.top);
        if (needSource && !Contains(source.box, sx, sy)) continue;  // nothing to take there
        BYTE rop = fore;
        if (masked) {
          LONG mx = maskOrg.x + (x - trg.left), my = maskOrg.y + (y - trg.top);
          // Dots beyond the mask's edges count as clear and take the back operation.
          bool set = mx >= 0 && my >= 0 && mx < mask.size.cx && my < mask.size.cy && ReadColor(mask, mx, my) != 0;
          rop = set ? fore : back;
        }
        ULONG p = 0;
        // Asked for the operation chosen at this dot, as fore and back may differ in using the
        // pattern.
        if (RopUsesPattern(rop) && !InkAt(ink, x, y, &p)) continue;  // transparent pattern dot
        ULONG s = needSource ? source.At(sx, sy) : 0;
        if (rop == 0xCC) {
          WriteColor(t, x, y, s);
          continue;
        }
        // The target is read only when the operation depends on it; otherwise 0 stands in and
        // cannot affect the result.
        ULONG d = RopUsesDest(rop) ? ReadColor(t, x, y) : 0;
        WriteColor(t, x, y, Rop3(rop, p, s, d));
      }
    }
  }
  return TRUE;
}

// Each visible target dot takes one source dot, looked up through a column table and a row table;
// nothing is blended. The source is copied first, so both surfaces may be the same bitmap.
BOOL StretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest, RECTL* prclSrc) {
  Target t, src;
  if (!TargetOf(psoDest, &t) || !TargetOf(psoSrc, &src)) return FALSE;
  if (prclDest == nullptr || prclSrc == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  // Widths are taken in 64 bits, since the difference of two LONG edges can overflow. The sign is
  // kept for the mirror test below.
  LONGLONG dw = static_cast<LONGLONG>(prclDest->right) - prclDest->left;
  LONGLONG dh = static_cast<LONGLONG>(prclDest->bottom) - prclDest->top;
  LONGLONG sw = static_cast<LONGLONG>(prclSrc->right) - prclSrc->left;
  LONGLONG sh = static_cast<LONGLONG>(prclSrc->bottom) - prclSrc->top;
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return TRUE;  // nothing to stretch
  // The image is mirrored when just one of the two rectangles runs backwards; if both do, the
  // reversals cancel out.
  bool flipX = (dw < 0) != (sw < 0), flipY = (dh < 0) != (sh < 0);
  RECTL dst = Normalized(*prclDest), from = Normalized(*prclSrc);
  LONGLONG adw = std::llabs(dw), adh = std::llabs(dh), asw = std::llabs(sw), ash = std::llabs(sh);
  SourceCopy source = ReadSource(src, from, pxlo);

  Region clip = IntersectRegion(ClipRectangles(pco, t.size), dst);
  RECTL seen = BoundsOf(clip);
  // Must come before the tables are sized, since their lengths are taken from these bounds.
  if (IsEmpty(seen)) return TRUE;
  // Source column and row of each visible destination column and row: the source dot under its centre.
  std::vector<LONG> columns(static_cast<size_t>(seen.right - seen.left)), rows(static_cast<size_t>(seen.bottom - seen.top));
  for (LONG x = seen.left; x < seen.right; ++x) {
    LONGLONG i = static_cast<LONGLONG>(x) - dst.left;
    LONGLONG k = flipX ? adw - 1 - i : i;
    // Working in half dots finds the centre without fractions. Stretching 2 columns to 4 gives 0,
    // 0, 1, 1, and shrinking 4 to 2 gives 1 and 3. With flipX, k counts from the far end, so the
    // first case becomes 1, 1, 0, 0. As k stays below adw, the result stays below asw.
    columns[static_cast<size_t>(x - seen.left)] = from.left + static_cast<LONG>((2 * k + 1) * asw / (2 * adw));
  }
  for (LONG y = seen.top; y < seen.bottom; ++y) {
    LONGLONG i = static_cast<LONGLONG>(y) - dst.top;
    LONGLONG k = flipY ? adh - 1 - i : i;
    rows[static_cast<size_t>(y - seen.top)] = from.top + static_cast<LONG>((2 * k + 1) * ash / (2 * adh));
  }
  for (const RECTL& r : clip) {
    for (LONG y = r.top; y < r.bottom; ++y) {
      LONG sy = rows[static_cast<size_t>(y - seen.top)];
      for (LONG x = r.left; x < r.right; ++x) {
        LONG sx = columns[static_cast<size_t>(x - seen.left)];
        // The source rectangle may reach past its bitmap; target dots that fall there keep their
        // colour.
        if (!Contains(source.box, sx, sy)) continue;
        WriteColor(t, x, y, source.At(sx, sy));
      }
    }
  }
  return TRUE;
}

}  // namespace engine
