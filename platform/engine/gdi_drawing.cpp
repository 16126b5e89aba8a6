/*
 * Builds the short-lived engine objects a drawing call hands to the driver or the engine: a locked
 * surface, a clip, a brush and line attributes. Most are made from the device context's
 * selections, and the holders free them when the call ends. A caller locks the surface first,
 * because MakeClip needs its size.
 */
#include "platform/engine/gdi_drawing.h"

#include "platform/engine/surfaces.h"

namespace gdi {

void LockedSurfaceDeleter::operator()(SURFOBJ* so) const {
  // The handle is read before the unlock, since so must not be used once it is unlocked.
  HSURF h = so->hsurf;
  engine::UnlockSurface(so);
  engine::DeleteSurface(h);
}

SurfaceHolder LockedBitmap(SIZEL size, LONG stride, ULONG format, FLONG flags, void* bits) {
  HBITMAP bm = engine::CreateBitmap(size, stride, format, flags, bits);
  if (bm == nullptr) return nullptr;
  SURFOBJ* so = engine::LockSurface(reinterpret_cast<HSURF>(bm));
  if (so == nullptr) {
    // The bitmap has no holder yet, so a failed lock must delete it here.
    engine::DeleteSurface(reinterpret_cast<HSURF>(bm));
    return nullptr;
  }
  return SurfaceHolder(so);
}

SurfaceLock::SurfaceLock(const DeviceContext* dc) : so_(engine::LockSurface(dc->hsurf)) {}

SurfaceLock::~SurfaceLock() {
  if (so_ != nullptr) engine::UnlockSurface(so_);
}

// False is kept for a clip that could not be created. An empty result is true with *clip left
// null, so callers must test both.
bool MakeClip(const DeviceContext* dc, SIZEL surface, const RECTL& bounds, const RECTL* extraClip, ClipHolder* clip) {
  clip->reset();
  RECTL all{0, 0, surface.cx, surface.cy};
  RECTL wanted = engine::Normalized(bounds);
  bool inside = wanted.left >= 0 && wanted.top >= 0 && wanted.right <= surface.cx && wanted.bottom <= surface.cy;
  if (!dc->clipped && extraClip == nullptr && inside) {
    if (engine::IsEmpty(wanted)) return true;
    clip->reset(engine::NewClip(nullptr, wanted));
    return *clip != nullptr;
  }
  // Bounds that reach past an edge are cut here: on a surface 100 wide, 90 to 120 becomes 90 to
  // 100.
  engine::Region region = dc->clipped ? dc->clip : engine::Region{all};
  region = engine::IntersectRegion(region, engine::Intersect(all, wanted));
  if (extraClip != nullptr) region = engine::IntersectRegion(region, engine::Normalized(*extraClip));
  if (region.empty()) return true;
  clip->reset(engine::NewClip(&region, wanted));
  return *clip != nullptr;
}

BrushHolder SolidBrush(COLORREF color) { return BrushHolder(engine::NewSolidBrush(color & 0x00FFFFFFu)); }

BrushHolder MakeBrush(const DeviceContext* dc, const GdiObject* brush) {
  if (brush == nullptr || brush->brushStyle == BrushStyle::kNull) return nullptr;
  if (brush->brushStyle == BrushStyle::kHatch) {
    return BrushHolder(engine::NewHatchBrush(brush->hatch, brush->color, dc->bkColor, dc->bkMode == OPAQUE));
  }
  return SolidBrush(brush->color);
}

bool LineStyleOf(const GdiObject* pen, LineStyle* out) {
  *out = LineStyle{};
  if (pen == nullptr || pen->penStyle == PS_NULL) return false;
  if (pen->penWidth > 1) {
    // Wide pens are solid and round, as GDI draws them.
    out->width = pen->penWidth;
    out->attrs.fl = LA_GEOMETRIC;
    out->attrs.iJoin = JOIN_ROUND;
    out->attrs.iEndCap = ENDCAP_ROUND;
    out->attrs.elWidth.e = static_cast<FLOATL>(pen->penWidth);
    out->attrs.eMiterLimit = 10.0f;
    return true;
  }
  out->attrs.elWidth.l = 1;
  std::vector<LONG> runs;
  switch (pen->penStyle) {
    case PS_DASH:
      runs = {18, 6};
      break;
    case PS_DOT:
      runs = {3, 3};
      break;
    // Runs alternate dash and gap; this one repeats every 9 + 6 + 3 + 6 = 24.
    case PS_DASHDOT:
      runs = {9, 6, 3, 6};
      break;
    case PS_DASHDOTDOT:
      runs = {9, 3, 3, 3, 3, 3};
      break;
    default:
      break;
  }
  if (!runs.empty()) {
    for (LONG r : runs) {
      FLOAT_LONG v;
      v.l = r;
      out->style.push_back(v);
    }
    out->attrs.fl = LA_STYLED;
    out->attrs.cstyle = static_cast<ULONG>(out->style.size());
    // pstyle points into out->style, so the vector must not grow and the LineStyle must not be
    // copied while attrs is in use.
    out->attrs.pstyle = out->style.data();
  }
  return true;
}

}  // namespace gdi
