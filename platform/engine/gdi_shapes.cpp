/*
 * Turns rectangles, ellipses, polygons, lines and fills into one call on the driver, or on the
 * engine when Hook finds no driver function. Each route locks the surface, builds its brushes and
 * clip, and stops with TRUE when nothing would show. Closed shapes and polylines meet in DrawPath,
 * which chooses between stroke, fill and both; DrawLineTo joins it for wide or styled pens.
 * FillWithBrush and FillRegion use no pen and take their brush as an argument.
 */
#include "platform/engine/gdi_shapes.h"

#include <algorithm>
#include <vector>

#include "platform/engine/gdi_drawing.h"
#include "platform/engine/punts.h"
#include "platform/engine/rasterize.h"
#include "win/errors.h"
#include "win/last_error.h"

namespace gdi {
namespace {

template <class Fn>
Fn Hook(const DeviceContext* dc, ULONG index, FLONG flag) {
  return FromPfn<Fn>(HookedFunction(dc, index, flag));
}

BOOL DrawPath(DeviceContext* dc, std::vector<engine::PathRecord> records, FLONG pathFlags, bool fill) {
  // Declared first and so destroyed last: the surface stays locked until the path, clip and
  // brushes are gone.
  SurfaceLock lock(dc);
  if (lock.get() == nullptr) return FALSE;
  LineStyle line;
  // stroke and fillBrush settle which of the three calls below is made. A polyline passes fill as
  // false, so with a null pen it ends here.
  bool stroke = LineStyleOf(dc->pen, &line);
  BrushHolder fillBrush = fill ? MakeBrush(dc, dc->brush) : nullptr;
  if (!stroke && fillBrush == nullptr) return TRUE;  // null pen and null brush draw nothing

  PathHolder path(engine::NewPath(std::move(records), pathFlags));
  if (path == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  ClipHolder clip;
  // The margin around the path is half the pen width plus one: width 1 gives 1 and width 5 gives
  // 3. A null pen counts as width 1.
  RECTL bounds = engine::PathBox(*path, line.width / 2 + 1);
  if (!MakeClip(dc, lock.size(), bounds, nullptr, &clip)) return FALSE;
  if (clip == nullptr) return TRUE;  // wholly clipped away
  BrushHolder penBrush = stroke ? SolidBrush(dc->pen->color) : nullptr;
  XFORMOBJ xform{};
  POINTL origin{0, 0};
  SURFOBJ* so = lock.get();
  PATHOBJ* ppo = &path->obj;
  CLIPOBJ* pco = &clip->obj;
  // MixOf puts rop2 in both low bytes: R2_COPYPEN, 13, becomes 0x0D0D.
  MIX mix = MixOf(dc);

  if (stroke && fillBrush != nullptr) {
    if (auto hook = Hook<PFN_DrvStrokeAndFillPath>(dc, INDEX_DrvStrokeAndFillPath, HOOK_STROKEANDFILLPATH)) {
      return hook(so, ppo, pco, &xform, &penBrush->obj, &line.attrs, &fillBrush->obj, &origin, mix, FP_ALTERNATEMODE);
    }
    return engine::StrokeAndFillPath(so, ppo, pco, &penBrush->obj, &line.attrs, &fillBrush->obj, &origin, mix,
                                     FP_ALTERNATEMODE);
  }
  if (fillBrush != nullptr) {
    if (auto hook = Hook<PFN_DrvFillPath>(dc, INDEX_DrvFillPath, HOOK_FILLPATH)) {
      return hook(so, ppo, pco, &fillBrush->obj, &origin, mix, FP_ALTERNATEMODE);
    }
    return engine::FillPath(so, ppo, pco, &fillBrush->obj, &origin, mix, FP_ALTERNATEMODE);
  }
  if (auto hook = Hook<PFN_DrvStrokePath>(dc, INDEX_DrvStrokePath, HOOK_STROKEPATH)) {
    return hook(so, ppo, pco, &xform, &penBrush->obj, &origin, &line.attrs, mix);
  }
  return engine::StrokePath(so, ppo, pco, &penBrush->obj, &origin, &line.attrs, mix);
}

POINTL Corner(LONG x, LONG y) { return POINTL{x, y}; }

}  // namespace

BOOL DrawRectangle(DeviceContext* dc, RECTL box) {
  box = engine::Normalized(box);
  // A box of 0, 0, 10, 5 has corners out to 9, 4, so one that is 1 wide would put left and right
  // on the same column.
  if (box.right - box.left < 2 || box.bottom - box.top < 2) return TRUE;  // GDI draws nothing that thin
  // The outline runs through the outermost dots; the fill stops one short of right and bottom.
  POINTL corners[4] = {Corner(box.left, box.top), Corner(box.right - 1, box.top), Corner(box.right - 1, box.bottom - 1),
                       Corner(box.left, box.bottom - 1)};
  return DrawPath(dc, engine::PolygonRecords(corners, 4, true), 0, true);
}

BOOL DrawEllipse(DeviceContext* dc, RECTL box) {
  box = engine::Normalized(box);
  if (box.right - box.left < 2 || box.bottom - box.top < 2) return TRUE;
  return DrawPath(dc, engine::EllipseRecords(box), PO_BEZIERS | PO_ELLIPSE, true);
}

BOOL DrawPolygon(DeviceContext* dc, const POINT* points, int count, bool closed) {
  if (points == nullptr || count < 2) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<POINTL> pts;
  pts.reserve(count);
  for (int i = 0; i < count; ++i) pts.push_back(engine::Pointl(points[i]));
  // closed also serves as the fill flag, so an open polyline is only stroked.
  return DrawPath(dc, engine::PolygonRecords(pts.data(), pts.size(), closed), PO_ALL_INTEGERS, closed);
}

BOOL DrawLineTo(DeviceContext* dc, LONG x, LONG y) {
  POINT from = dc->position;
  // The position moves before any early return, so it ends at x, y even when the pen is null, the
  // line is clipped away or drawing fails.
  dc->position = POINT{x, y};
  LineStyle line;
  if (!LineStyleOf(dc->pen, &line)) return TRUE;
  // fl is zero only for a solid pen of width 1; LineStyleOf sets it for wide and dashed ones.
  if (line.attrs.fl != 0) {
    // Wide or styled pens go the path way, as on Windows.
    POINTL pts[2] = {engine::Pointl(from), POINTL{x, y}};
    return DrawPath(dc, engine::PolygonRecords(pts, 2, false), PO_ALL_INTEGERS, false);
  }
  SurfaceLock lock(dc);
  if (lock.get() == nullptr) return FALSE;
  // Right and bottom are exclusive, hence the + 1: a line from 10, 20 to 4, 25 has bounds 4, 20,
  // 11, 26.
  RECTL bounds{std::min(from.x, x), std::min(from.y, y), std::max(from.x, x) + 1, std::max(from.y, y) + 1};
  ClipHolder clip;
  if (!MakeClip(dc, lock.size(), bounds, nullptr, &clip)) return FALSE;
  if (clip == nullptr) return TRUE;
  BrushHolder brush = SolidBrush(dc->pen->color);
  if (brush == nullptr) return FALSE;
  if (auto hook = Hook<PFN_DrvLineTo>(dc, INDEX_DrvLineTo, HOOK_LINETO)) {
    return hook(lock.get(), &clip->obj, &brush->obj, from.x, from.y, x, y, &bounds, MixOf(dc));
  }
  return engine::LineTo(lock.get(), &clip->obj, &brush->obj, from.x, from.y, x, y, MixOf(dc));
}

BOOL FillWithBrush(DeviceContext* dc, RECTL box, const GdiObject* brushObject, BYTE rop3) {
  box = engine::Normalized(box);
  SurfaceLock lock(dc);
  if (lock.get() == nullptr) return FALSE;
  BrushHolder brush;
  // Only a raster operation that reads the pattern needs a brush; for the others pbo stays null.
  if (engine::RopUsesPattern(rop3)) {
    brush = MakeBrush(dc, brushObject);
    if (brush == nullptr) return TRUE;  // a pattern operation with the null brush leaves everything
  }
  ClipHolder clip;
  if (!MakeClip(dc, lock.size(), box, nullptr, &clip)) return FALSE;
  if (clip == nullptr) return TRUE;
  POINTL origin{0, 0};
  // The same operation goes into the foreground and background bytes: 0xF0 becomes 0xF0F0.
  ROP4 rop4 = static_cast<ROP4>(rop3) | (static_cast<ROP4>(rop3) << 8);
  BRUSHOBJ* pbo = brush != nullptr ? &brush->obj : nullptr;
  if (auto hook = Hook<PFN_DrvBitBlt>(dc, INDEX_DrvBitBlt, HOOK_BITBLT)) {
    return hook(lock.get(), nullptr, nullptr, &clip->obj, nullptr, &box, nullptr, nullptr, pbo, &origin, rop4);
  }
  return engine::BitBlt(lock.get(), nullptr, nullptr, &clip->obj, nullptr, &box, nullptr, nullptr, pbo, &origin, rop4);
}

BOOL FillRegion(DeviceContext* dc, const GdiObject* region, const GdiObject* brushObject) {
  SurfaceLock lock(dc);
  if (lock.get() == nullptr) return FALSE;
  BrushHolder brush = MakeBrush(dc, brushObject);
  if (brush == nullptr) return TRUE;
  SIZEL size = lock.size();
  engine::Region area = dc->clipped ? dc->clip : engine::Region{RECTL{0, 0, size.cx, size.cy}};
  // The region is cut by the surface and the context's clip, and the result becomes the clip
  // object itself. Painting through that clip is what fills the region.
  area = engine::IntersectRegions(engine::IntersectRegion(area, RECTL{0, 0, size.cx, size.cy}), region->region);
  if (area.empty()) return TRUE;
  ClipHolder clip(engine::NewClip(&area, engine::BoundsOf(area)));
  if (clip == nullptr) return FALSE;
  POINTL origin{0, 0};
  // Fixed to R2_COPYPEN, so a region fill ignores the rop2 set on the context.
  MIX mix = R2_COPYPEN | (R2_COPYPEN << 8);
  if (auto hook = Hook<PFN_DrvPaint>(dc, INDEX_DrvPaint, HOOK_PAINT)) {
    return hook(lock.get(), &clip->obj, &brush->obj, &origin, mix);
  }
  return engine::Paint(lock.get(), &clip->obj, &brush->obj, &origin, mix);
}

}  // namespace gdi
