#include "platform/engine/memory_dc.h"

#include <new>

#include "platform/engine/bitmap_objects.h"
#include "platform/engine/live_objects.h"
#include "host/engine.h"
#include "platform/engine/surfaces.h"
#include "win/errors.h"
#include "win/last_error.h"

namespace gdi {
namespace {

void Deselect(GdiObject* o) {
  if (o != nullptr) --o->selections;
}

}  // namespace

DeviceContext* NewMemoryDc(const DeviceContext* like) {
  auto* dc = new (std::nothrow) DeviceContext{};
  if (dc == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  dc->memory = true;
  // A memory DC made for no device is a screen's.
  dc->caps = like != nullptr ? like->caps : host::ScreenCaps(1024, 768);
  dc->info = like != nullptr ? like->info : DEVINFO{};
  if (like == nullptr) dc->info.iDitherFormat = BMF_24BPP;
  dc->defaultBitmap = NewBitmap(1, 1, BMF_1BPP);
  if (dc->defaultBitmap == nullptr) {
    delete dc;
    return nullptr;
  }
  // Never the application's to delete: DeleteObject of it (as SelectObject hands it out) does nothing.
  dc->defaultBitmap->stock = true;
  ++dc->defaultBitmap->selections;
  dc->bitmap = dc->defaultBitmap;
  dc->hsurf = dc->bitmap->surface;
  engine::MarkLive(dc, engine::Kind::kDevice);
  Select(dc, StockObject(BLACK_PEN));
  Select(dc, StockObject(WHITE_BRUSH));
  if (GdiObject* font = StockObject(DEVICE_DEFAULT_FONT)) Select(dc, font);
  return dc;
}

void DeleteMemoryDc(DeviceContext* dc) {
  engine::MarkDead(dc);
  for (GdiObject* o : {dc->pen, dc->brush, dc->font, dc->bitmap}) Deselect(o);
  GdiObject* own = dc->defaultBitmap;
  own->stock = false;
  DeleteGdiObject(HandleOf(own));
  delete dc;
}

GdiObject* SelectBitmap(DeviceContext* dc, GdiObject* bitmap) {
  if (!dc->memory) {
    SetLastError(ERROR_INVALID_PARAMETER);  // only memory DCs draw into an application's bitmap
    return nullptr;
  }
  if (bitmap == dc->bitmap) return bitmap;
  if (bitmap->selections > 0) {
    SetLastError(ERROR_BUSY);  // a bitmap is drawn through one DC at a time
    return nullptr;
  }
  GdiObject* previous = dc->bitmap;
  Deselect(previous);
  ++bitmap->selections;
  dc->bitmap = bitmap;
  dc->hsurf = bitmap->surface;
  return previous;
}

ULONG CompatibleFormat(const DeviceContext* dc) {
  if (dc->memory) return dc->bitmap != nullptr ? BitmapFormat(dc->bitmap) : BMF_1BPP;
  engine::Surface* s = engine::FindSurface(dc->hsurf);
  return s != nullptr && s->so.iBitmapFormat == BMF_1BPP ? BMF_1BPP : BMF_24BPP;
}

}  // namespace gdi
