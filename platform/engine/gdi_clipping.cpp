/*
 * Combines region objects and edits the clip region of a DC, reporting each result by its number
 * of rectangles. The clip state is a pair: the rectangles in clip count only while clipped is set.
 * An empty clip with the flag set therefore means nothing is left to draw in, not that clipping is
 * off.
 */
#include "platform/engine/gdi_clipping.h"

#include "platform/engine/surfaces.h"
#include "win/errors.h"
#include "win/last_error.h"

namespace gdi {
namespace {

engine::Region SurfaceRegion(const DeviceContext* dc) {
  engine::Surface* s = engine::FindSurface(dc->hsurf);
  if (s == nullptr) return {};
  return engine::Region{RECTL{0, 0, s->so.sizlBitmap.cx, s->so.sizlBitmap.cy}};
}

}  // namespace

int RegionType(const engine::Region& region) {
  if (region.empty()) return NULLREGION;
  return region.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int CombineRegions(GdiObject* dst, const GdiObject* a, const GdiObject* b, int mode) {
  // RGN_COPY never reads b, so b may be null in that mode alone.
  if (dst == nullptr || a == nullptr || (mode != RGN_COPY && b == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  switch (mode) {
    case RGN_AND:
      dst->region = engine::IntersectRegions(a->region, b->region);
      break;
    case RGN_OR:
      dst->region = engine::UnionRegions(a->region, b->region);
      break;
    case RGN_XOR:
      dst->region = engine::XorRegions(a->region, b->region);
      break;
    case RGN_DIFF:
      dst->region = engine::SubtractRegion(a->region, b->region);
      break;
    case RGN_COPY:
      dst->region = a->region;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
  return RegionType(dst->region);
}

int SetClipRegion(DeviceContext* dc, const GdiObject* region) {
  if (region == nullptr) {
    dc->clipped = false;
    dc->clip.clear();
    return SIMPLEREGION;
  }
  dc->clipped = true;
  // The DC takes its own copy, so later changes to the region object do not move the clip.
  dc->clip = region->region;
  return RegionType(dc->clip);
}

int IntersectClip(DeviceContext* dc, RECTL rect) {
  engine::Region current = dc->clipped ? dc->clip : SurfaceRegion(dc);
  dc->clip = engine::IntersectRegion(current, engine::Normalized(rect));
  dc->clipped = true;
  return RegionType(dc->clip);
}

int ExcludeClip(DeviceContext* dc, RECTL rect) {
  // An unclipped DC starts from its whole surface; starting from its empty clip would leave
  // nothing. Excluding rows 0 to 40 of an unclipped 100 by 100 surface leaves rows 40 to 100.
  engine::Region current = dc->clipped ? dc->clip : SurfaceRegion(dc);
  dc->clip = engine::SubtractRect(current, engine::Normalized(rect));
  dc->clipped = true;
  return RegionType(dc->clip);
}

}  // namespace gdi
