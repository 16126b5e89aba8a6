/*
 * Creates bitmap objects whose dots live in an engine surface, and answers questions about them.
 * Both constructors pass a fresh surface to WithSurface, which ties it to an object. The queries
 * then reach it through SurfaceOf, so size, format and row layout are read from the surface and
 * not kept twice.
 */
#include "platform/engine/bitmap_objects.h"

#include <cstring>

#include "platform/engine/dib_layout.h"
#include "platform/engine/surfaces.h"
#include "win/errors.h"
#include "win/last_error.h"

namespace gdi {
namespace {

// Takes over the surface: if no object can be made for it, the surface is deleted here, so callers
// have nothing to release on null.
GdiObject* WithSurface(HBITMAP surface) {
  if (surface == nullptr) return nullptr;
  GdiObject* o = NewObject(ObjectType::kBitmap);
  if (o == nullptr) {
    engine::DeleteSurface(reinterpret_cast<HSURF>(surface));
    return nullptr;
  }
  o->surface = reinterpret_cast<HSURF>(surface);
  return o;
}

// The bitmap's surface must still exist, since the lookup result is used directly.
const SURFOBJ& SurfaceOf(const GdiObject* bitmap) { return engine::FindSurface(bitmap->surface)->so; }

}  // namespace

GdiObject* NewBitmap(LONG width, LONG height, ULONG format) {
  return WithSurface(engine::CreateBitmap(SIZEL{width, height}, 0, format, BMF_TOPDOWN, nullptr));
}

GdiObject* NewDibSection(const BITMAPINFO* info, void** bits) {
  DibLayout layout;
  if (!DibLayoutOf(info->bmiHeader, &layout)) return nullptr;
  // The engine's bitmap rows lie in memory as the DIB's do: from the top for top-down, else from the bottom.
  GdiObject* o = WithSurface(engine::CreateBitmap(SIZEL{layout.width, layout.height}, 0, layout.format,
                                                  layout.topDown ? BMF_TOPDOWN : 0, nullptr));
  if (o == nullptr) return nullptr;
  o->dibSection = true;
  o->topDown = layout.topDown;
  if (layout.format == BMF_1BPP) o->colors = DibColors(info);
  // The caller gets the surface's own memory, not a copy, so the pointer is good only while the
  // bitmap exists.
  if (bits != nullptr) *bits = SurfaceOf(o).pvBits;
  return o;
}

GdiObject* FindBitmap(HGDIOBJ h) { return FindObject(h, ObjectType::kBitmap); }

SIZEL BitmapSize(const GdiObject* bitmap) { return SurfaceOf(bitmap).sizlBitmap; }

ULONG BitmapFormat(const GdiObject* bitmap) { return SurfaceOf(bitmap).iBitmapFormat; }

int BitmapRecord(const GdiObject* bitmap, int size, void* out) {
  const SURFOBJ& so = SurfaceOf(bitmap);
  int needed = bitmap->dibSection ? static_cast<int>(sizeof(DIBSECTION)) : static_cast<int>(sizeof(BITMAP));
  if (out == nullptr) return needed;
  if (size < static_cast<int>(sizeof(BITMAP))) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  ULONG bpp = engine::BitsPerDot(so.iBitmapFormat);
  BITMAP bm{};
  bm.bmWidth = so.sizlBitmap.cx;
  bm.bmHeight = so.sizlBitmap.cy;
  // A surface stored bottom-up has a negative row step, but the record wants a plain distance: -12
  // becomes 12.
  bm.bmWidthBytes = so.lDelta < 0 ? -so.lDelta : so.lDelta;
  bm.bmPlanes = 1;
  bm.bmBitsPixel = static_cast<WORD>(bpp);
  bm.bmBits = bitmap->dibSection ? so.pvBits : nullptr;
  // A size that holds a BITMAP but not a whole DIBSECTION gets the BITMAP alone; the return value
  // tells which was written.
  if (!bitmap->dibSection || size < static_cast<int>(sizeof(DIBSECTION))) {
    std::memcpy(out, &bm, sizeof bm);
    return static_cast<int>(sizeof bm);
  }
  DIBSECTION ds{};
  ds.dsBm = bm;
  ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
  ds.dsBmih.biWidth = bm.bmWidth;
  // A negative height marks a top-down DIB: 50 rows are reported as -50.
  ds.dsBmih.biHeight = bitmap->topDown ? -bm.bmHeight : bm.bmHeight;
  ds.dsBmih.biPlanes = 1;
  ds.dsBmih.biBitCount = static_cast<WORD>(bpp);
  ds.dsBmih.biCompression = BI_RGB;
  ds.dsBmih.biSizeImage = so.cjBits;
  ds.dsBmih.biClrUsed = bpp == 1 ? 2 : 0;
  std::memcpy(out, &ds, sizeof ds);
  return static_cast<int>(sizeof ds);
}

std::vector<ULONG> OneBitColors(const GdiObject* bitmap, COLORREF text, COLORREF background) {
  if (bitmap != nullptr && bitmap->colors.size() == 2) return bitmap->colors;
  // Entry 0 colours the clear dots and entry 1 the set dots. The mask drops the top byte, so
  // 0x02FF8040 becomes 0x00FF8040.
  return {text & 0x00FFFFFFu, background & 0x00FFFFFFu};
}

}  // namespace gdi
