// Paths, lines and paint on engine bitmaps.
#include <memory>

#include "platform/engine/draw_objects.h"
#include "platform/engine/pixels.h"
#include "platform/engine/punts.h"
#include "platform/engine/rasterize.h"
#include "win/errors.h"
#include "win/last_error.h"

namespace engine {
namespace {

// Only the low byte, the foreground mix, is used; R2_COPYPEN becomes the ROP3 code 0xF0.
BYTE ForegroundRop(MIX mix) { return Rop3OfRop2(mix & 0xFF); }

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Ink and coverage are both obtained before the first dot is written, so a failure here leaves the
// surface unchanged. Coverage is computed only within the bounds of the clip, and ApplyInk then
// cuts it to the clip's exact rectangles.
BOOL FillOn(const Target& t, const Region& clip, const Path& path, BRUSHOBJ* pbo, POINTL* org, MIX mix,
            FLONG flOptions) {
  Ink paint;
  if (!InkOf(pbo, org, &paint)) return FALSE;
  Coverage coverage;
  // Without FP_WINDINGMODE the path is filled by the alternate (even-odd) rule.
  if (!FillCoverage(path, (flOptions & FP_WINDINGMODE) != 0, BoundsOf(clip), &coverage)) return FALSE;
  ApplyInk(t, clip, &coverage, paint, ForegroundRop(mix));
  return TRUE;
}

BOOL StrokeOn(const Target& t, const Region& clip, const Path& path, BRUSHOBJ* pbo, POINTL* org,
              const LINEATTRS* attrs, MIX mix) {
  Ink paint;
  if (!InkOf(pbo, org, &paint)) return FALSE;
  // A zeroed LINEATTRS describes a plain solid cosmetic line, used when the caller passes no
  // attributes.
  LINEATTRS cosmetic{};
  Coverage coverage;
  if (!StrokeCoverage(path, attrs != nullptr ? *attrs : cosmetic, BoundsOf(clip), &coverage)) return FALSE;
  ApplyInk(t, clip, &coverage, paint, ForegroundRop(mix));
  return TRUE;
}

}  // namespace

// The path must be a live engine record, as FindPath resolves the public pointer to it.
BOOL FillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
              FLONG flOptions) {
  Target t;
  if (!TargetOf(pso, &t)) return FALSE;
  Path* path = FindPath(ppo);
  if (path == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  return FillOn(t, ClipRectangles(pco, t.size), *path, pbo, pptlBrushOrg, mix, flOptions);
}

BOOL StrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                LINEATTRS* plineattrs, MIX mix) {
  Target t;
  if (!TargetOf(pso, &t)) return FALSE;
  Path* path = FindPath(ppo);
  if (path == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  return StrokeOn(t, ClipRectangles(pco, t.size), *path, pbo, pptlBrushOrg, plineattrs, mix);
}

BOOL StrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pboStroke, LINEATTRS* plineattrs,
                       BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions) {
  Target t;
  if (!TargetOf(pso, &t)) return FALSE;
  Path* path = FindPath(ppo);
  if (path == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  // Computed once so that fill and outline are cut to the same rectangles.
  Region clip = ClipRectangles(pco, t.size);
  // The outline lies over the fill.
  if (!FillOn(t, clip, *path, pboFill, pptlBrushOrg, mixFill, flOptions)) return FALSE;
  // When this fails the fill is already on the surface, even though the result is FALSE.
  return StrokeOn(t, clip, *path, pboStroke, pptlBrushOrg, plineattrs, mixFill);
}

// The two-point open path lives on the stack and is not a registered record, so it goes straight
// to StrokeOn rather than through StrokePath, which looks its path up.
BOOL LineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2, MIX mix) {
  Target t;
  if (!TargetOf(pso, &t)) return FALSE;
  POINTL points[2] = {{x1, y1}, {x2, y2}};
  Path path;
  path.records = PolygonRecords(points, 2, false);
  return StrokeOn(t, ClipRectangles(pco, t.size), path, pbo, nullptr, nullptr, mix);
}

BOOL Paint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) {
  Target t;
  if (!TargetOf(pso, &t)) return FALSE;
  Ink paint;
  if (!InkOf(pbo, pptlBrushOrg, &paint)) return FALSE;
  // Null coverage means each dot inside the clip is painted.
  ApplyInk(t, ClipRectangles(pco, t.size), nullptr, paint, ForegroundRop(mix));
  return TRUE;
}

}  // namespace engine
