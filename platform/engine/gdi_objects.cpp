/*
 * Keeps the pens, brushes, fonts, regions and bitmaps that applications hold by handle, where the
 * handle is the object's own address. NewObject and MakeStock mark each object live, FindObject
 * accepts a handle only while that mark stands, and DeleteGdiObject removes it before freeing the
 * memory. Stock objects are built on first request, shared afterwards and kept for good.
 */
#include "platform/engine/gdi_objects.h"

#include <mutex>
#include <new>

#include "platform/engine/live_objects.h"
#include "platform/engine/surfaces.h"
#include "win/errors.h"
#include "win/last_error.h"

namespace gdi {
namespace {

GdiObject* MakeStock(ObjectType type) {
  auto* o = new GdiObject{};  // stock objects live as long as the process
  o->type = type;
  o->stock = true;
  engine::MarkLive(o, engine::Kind::kGdiObject);
  return o;
}

GdiObject* StockBrush(COLORREF color, BrushStyle style) {
  GdiObject* o = MakeStock(ObjectType::kBrush);
  o->color = color;
  o->brushStyle = style;
  return o;
}

GdiObject* StockPen(COLORREF color, int style) {
  GdiObject* o = MakeStock(ObjectType::kPen);
  o->color = color;
  o->penStyle = style;
  return o;
}

// The engine font is made before the object, since a stock object is never freed and a failed font
// would otherwise strand one.
GdiObject* StockFont(const char16_t* face) {
  LOGFONTW lf{};
  // Stops one short of LF_FACESIZE, so the zeroed last element still ends the name.
  for (int i = 0; face[i] != 0 && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  engine::Font* font = engine::NewFont(lf);
  if (font == nullptr) return nullptr;
  GdiObject* o = MakeStock(ObjectType::kFont);
  o->font = font;
  return o;
}

}  // namespace

GdiObject* FindObject(HGDIOBJ h) {
  // The liveness check comes before any field is read through h, so callers may pass a handle that
  // is null or already deleted.
  return h != nullptr && engine::IsLive(h, engine::Kind::kGdiObject) ? static_cast<GdiObject*>(h) : nullptr;
}

GdiObject* FindObject(HGDIOBJ h, ObjectType type) {
  GdiObject* o = FindObject(h);
  return o != nullptr && o->type == type ? o : nullptr;
}

GdiObject* StockObject(int index) {
  static std::mutex lock;
  static GdiObject* table[DEFAULT_GUI_FONT + 1] = {};
  if (index < 0 || index > DEFAULT_GUI_FONT) return nullptr;
  std::lock_guard<std::mutex> guard(lock);
  // An entry stays null when its index has no case or its font could not be made, so a later call
  // goes through the switch again.
  if (table[index] != nullptr) return table[index];
  switch (index) {
    case WHITE_BRUSH:
      table[index] = StockBrush(RGB(255, 255, 255), BrushStyle::kSolid);
      break;
    case LTGRAY_BRUSH:
      table[index] = StockBrush(RGB(192, 192, 192), BrushStyle::kSolid);
      break;
    case GRAY_BRUSH:
      table[index] = StockBrush(RGB(128, 128, 128), BrushStyle::kSolid);
      break;
    case DKGRAY_BRUSH:
      table[index] = StockBrush(RGB(64, 64, 64), BrushStyle::kSolid);
      break;
    case BLACK_BRUSH:
      table[index] = StockBrush(RGB(0, 0, 0), BrushStyle::kSolid);
      break;
    case NULL_BRUSH:
      table[index] = StockBrush(0, BrushStyle::kNull);
      break;
    case WHITE_PEN:
      table[index] = StockPen(RGB(255, 255, 255), PS_SOLID);
      break;
    case BLACK_PEN:
      table[index] = StockPen(RGB(0, 0, 0), PS_SOLID);
      break;
    case NULL_PEN:
      table[index] = StockPen(0, PS_NULL);
      break;
    case ANSI_FIXED_FONT:
      table[index] = StockFont(u"monospace");
      break;
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case DEFAULT_GUI_FONT:
      table[index] = StockFont(u"sans-serif");
      break;
    default:
      break;
  }
  return table[index];
}

GdiObject* NewObject(ObjectType type) {
  auto* o = new (std::nothrow) GdiObject{};
  if (o == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  o->type = type;
  // Live from here, though the caller may still have fields to fill in, so the handle must not be
  // given out before that is done.
  engine::MarkLive(o, engine::Kind::kGdiObject);
  return o;
}

BOOL DeleteGdiObject(HGDIOBJ h) {
  GdiObject* o = FindObject(h);
  if (o == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (o->stock) return TRUE;  // stock objects are never deleted
  if (o->selections > 0) {
    // Still selected into a device context: deleting it would leave the context drawing with nothing
    // (for a bitmap, on freed memory).
    SetLastError(ERROR_BUSY);
    return FALSE;
  }
  // Marked dead first, so FindObject stops accepting the handle before its memory goes.
  engine::MarkDead(o);
  engine::FreeFont(o->font);
  if (o->surface != nullptr) engine::DeleteSurface(o->surface);
  delete o;
  return TRUE;
}

}  // namespace gdi
