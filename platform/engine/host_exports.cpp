// The host helpers of host/engine.h. Thin: they hand out the engine's own records.
#include "host/engine.h"

#include "platform/engine/device_context.h"
#include "platform/engine/draw_objects.h"
#include "platform/engine/fonts.h"
#include "platform/engine/live_objects.h"
#include "win/errors.h"
#include "win/last_error.h"

namespace host {

// The request marks the printer handle as not owned by the new DC. Null is returned when the
// device cannot be enabled.
HDC CreateDriverDC(LPCWSTR driverPath, HANDLE hPrinter, const DEVMODEW* devmode, const DriverDcOptions& options) {
  gdi::EnableRequest request;
  request.driverPath = driverPath;
  request.printer = hPrinter;
  request.devmode = devmode;
  request.deviceName = options.deviceName;
  request.ownsPrinter = false;
  request.driveSpooler = options.driveSpooler;
  gdi::DeviceContext* dc = gdi::EnableDevice(request);
  return dc != nullptr ? gdi::HandleOf(dc) : nullptr;
}

// Null for a handle that FindDc does not know; the surface still belongs to the DC.
HSURF DcSurface(HDC hdc) {
  gdi::DeviceContext* dc = gdi::FindDc(hdc);
  return dc != nullptr ? dc->hsurf : nullptr;
}

DHPDEV DcDevice(HDC hdc) {
  gdi::DeviceContext* dc = gdi::FindDc(hdc);
  return dc != nullptr ? dc->dhpdev : nullptr;
}

// Without rectangles the clip has no region, just a box reaching 0x40000000 to each side of the
// origin. Otherwise the rectangles are merged one by one into a region that starts empty, so
// overlaps count once and inverted rectangles are normalized first.
CLIPOBJ* CreateClipObject(const RECTL* rects, ULONG count) {
  engine::Clip* clip = nullptr;
  if (count == 0 || rects == nullptr) {
    clip = engine::NewClip(nullptr, RECTL{-0x40000000, -0x40000000, 0x40000000, 0x40000000});
  } else {
    engine::Region region;
    for (ULONG i = 0; i < count; ++i) {
      region = engine::UnionRegions(region, engine::Region{engine::Normalized(rects[i])});
    }
    clip = engine::NewClip(&region, engine::BoundsOf(region));
    // Union pieces of several rectangles are still one complex region to the driver.
    if (clip != nullptr && count > 1) clip->obj.iDComplexity = DC_COMPLEX;
  }
  return clip != nullptr ? &clip->obj : nullptr;
}

// Find checks both the address and the kind, so a pointer to another sort of record reaches
// FreeClip as null.
void DeleteClipObject(CLIPOBJ* pco) { engine::FreeClip(engine::Find<engine::Clip>(pco, engine::Kind::kClip)); }

PATHOBJ* CreatePolygonPath(const POINTL* points, ULONG count, bool closed) {
  if (points == nullptr || count == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Each coordinate is later scaled by 16, so the limit is 0x7FFFFFF: 134217727 * 16 = 2147483632
  // still fits in a signed 32-bit value, while one more would not. All points are checked before
  // the path is made.
  for (ULONG i = 0; i < count; ++i) {
    // Room for 28.4 fixed point.
    if (points[i].x < -0x7FFFFFF || points[i].x > 0x7FFFFFF || points[i].y < -0x7FFFFFF || points[i].y > 0x7FFFFFF) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  }
  // The flag tells drivers that no point has a fractional part, which holds as the input is whole
  // dots.
  engine::Path* path = engine::NewPath(engine::PolygonRecords(points, count, closed), PO_ALL_INTEGERS);
  return path != nullptr ? &path->obj : nullptr;
}

void DeletePathObject(PATHOBJ* ppo) { engine::FreePath(engine::FindPath(ppo)); }

FONTOBJ* CreateFontObject(const LOGFONTW& font) {
  engine::Font* f = engine::NewFont(font);
  return f != nullptr ? &f->obj : nullptr;
}

void DeleteFontObject(FONTOBJ* pfo) { engine::FreeFont(engine::FindFont(pfo)); }

// Builds a temporary font for the question and frees it again before returning. An empty result
// can mean that no character is missing, but also that the font could not be made or that text was
// null with a nonzero count.
std::u32string CharactersWithoutFont(const LOGFONTW& font, LPCWSTR text, ULONG count) {
  engine::Font* f = engine::NewFont(font);
  if (f == nullptr || (text == nullptr && count > 0)) {
    engine::FreeFont(f);
    return {};
  }
  std::u32string missing = engine::CharactersWithoutFont(f, text, count);
  engine::FreeFont(f);
  return missing;
}

// The null last argument means no caller-supplied advances, unlike DrawText, which passes its dx
// on.
STROBJ* CreateStringObject(FONTOBJ* pfo, LPCWSTR text, ULONG count, POINTL origin, bool glyphIndices) {
  engine::Text* t = engine::NewText(engine::FindFont(pfo), text, count, origin, glyphIndices, nullptr);
  return t != nullptr ? &t->obj : nullptr;
}

void DeleteStringObject(STROBJ* pstro) { engine::FreeText(engine::FindText(pstro)); }

XLATEOBJ* CreateTableXlate(const ULONG* colors, ULONG count) {
  engine::Xlate* x = engine::NewTableXlate(colors, count);
  return x != nullptr ? &x->obj : nullptr;
}

void DeleteXlateObject(XLATEOBJ* pxlo) { engine::FreeXlate(engine::Find<engine::Xlate>(pxlo, engine::Kind::kXlate)); }

BRUSHOBJ* CreateHatchBrushObject(int hatch, COLORREF fore, COLORREF back, bool opaque) {
  engine::Brush* b = engine::NewHatchBrush(hatch, fore, back, opaque);
  // Any failure to make the brush is reported as a bad parameter.
  if (b == nullptr) SetLastError(ERROR_INVALID_PARAMETER);
  return b != nullptr ? &b->obj : nullptr;
}

void DeleteBrushObject(BRUSHOBJ* pbo) { engine::FreeBrush(engine::FindBrush(pbo)); }

}  // namespace host
