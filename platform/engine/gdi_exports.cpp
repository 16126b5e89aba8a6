// The application-side GDI calls. Thin: handle and argument checks, then the plain functions.
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/engine/device_context.h"
#include "platform/engine/gdi_arguments.h"
#include "platform/engine/gdi_bitmaps.h"
#include "platform/engine/memory_dc.h"
#include "platform/engine/gdi_clipping.h"
#include "platform/engine/gdi_document.h"
#include "platform/engine/gdi_objects.h"
#include "platform/engine/gdi_shapes.h"
#include "platform/engine/gdi_text.h"
#include "platform/engine/spooler_calls.h"
#include "win/errors.h"
#include "win/gdi.h"
#include "win/last_error.h"

using gdi::DeviceContext;
using gdi::GdiObject;
using gdi::ObjectType;
using gdi::Coordinates;
using gdi::Dc;

namespace {

// Checks points until one fails, so Polygon and Polyline refuse a bad array before anything is
// copied or drawn. A count of zero passes here and is turned down by DrawPolygon, which wants two
// points or more.
bool PointsInRange(const POINT* points, int count) {
  if (points == nullptr || count < 0) return true;  // the drawing call refuses these itself
  for (int i = 0; i < count; ++i) {
    if (!Coordinates({points[i].x, points[i].y})) return false;
  }
  return true;
}

// Typed lookup for handles passed as arguments. A null, deleted or wrong-type handle sets
// ERROR_INVALID_HANDLE and gives null, so callers need only test the result.
GdiObject* Object(HGDIOBJ h, ObjectType type) {
  GdiObject* o = gdi::FindObject(h, type);
  if (o == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return o;
}

}  // namespace

extern "C" {

// Opens the printer by its device name, finds its driver through the spooler and enables a device
// context on it. The printer handle belongs to this function until EnableDevice succeeds, so both
// later failures close it; after that the context owns it and DeleteDC closes it.
PLATFORM_API HDC WINAPI CreateDCW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR pszPort, const DEVMODEW* pdm) {
  if (pwszDevice == nullptr || pwszDevice[0] == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HANDLE printer = gdi::spooler::Open(pwszDevice);
  if (printer == nullptr) return nullptr;
  std::u16string driverPath;
  if (!gdi::spooler::DriverPath(printer, &driverPath)) {
    // Close may change the last error, so the code of the real failure is saved and put back.
    DWORD error = GetLastError();
    gdi::spooler::Close(printer);
    SetLastError(error);
    return nullptr;
  }
  // request.devmode may point into this buffer, so it has to outlive the EnableDevice call.
  std::vector<BYTE> stored;
  if (pdm == nullptr) stored = gdi::spooler::DefaultDevmode(printer);
  gdi::EnableRequest request;
  request.driverPath = driverPath.c_str();
  request.printer = printer;
  // The caller's devmode wins, then the printer's stored default; with neither, null is passed on.
  request.devmode = pdm != nullptr ? pdm : (stored.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(stored.data()));
  request.deviceName = pwszDevice;
  request.ownsPrinter = true;
  request.driveSpooler = true;
  DeviceContext* dc = gdi::EnableDevice(request);
  if (dc == nullptr) {
    DWORD error = GetLastError();
    gdi::spooler::Close(printer);
    SetLastError(error);
    return nullptr;
  }
  return gdi::HandleOf(dc);
}

// Memory contexts have their own teardown. For a printer context the order matters: an open
// document is aborted while the device is still enabled, the device is disabled next, and the
// printer handle is closed last.
PLATFORM_API BOOL WINAPI DeleteDC(HDC hdc) {
  DeviceContext* dc = Dc(hdc);
  if (dc == nullptr) return FALSE;
  if (dc->memory) {
    gdi::DeleteMemoryDc(dc);
    return TRUE;
  }
  if (dc->docStarted) gdi::AbortDocument(dc);
  // Read now, because dc must not be touched after DisableDevice. A printer the context does not
  // own becomes null here, so its handle is not passed to Close.
  HANDLE printer = dc->ownsPrinter ? dc->printer : nullptr;
  gdi::DisableDevice(dc);
  gdi::spooler::Close(printer);
  return TRUE;
}

PLATFORM_API int WINAPI StartDocW(HDC hdc, const DOCINFOW* lpdi) {
  DeviceContext* dc = Dc(hdc);
  return dc != nullptr ? gdi::BeginDocument(dc, lpdi) : SP_ERROR;
}

PLATFORM_API int WINAPI StartPage(HDC hdc) {
  DeviceContext* dc = Dc(hdc);
  return dc != nullptr ? gdi::BeginPage(dc) : SP_ERROR;
}

PLATFORM_API int WINAPI EndPage(HDC hdc) {
  DeviceContext* dc = Dc(hdc);
  return dc != nullptr ? gdi::FinishPage(dc) : SP_ERROR;
}

PLATFORM_API int WINAPI EndDoc(HDC hdc) {
  DeviceContext* dc = Dc(hdc);
  return dc != nullptr ? gdi::FinishDocument(dc) : SP_ERROR;
}

PLATFORM_API int WINAPI AbortDoc(HDC hdc) {
  DeviceContext* dc = Dc(hdc);
  return dc != nullptr ? gdi::AbortDocument(dc) : SP_ERROR;
}

PLATFORM_API int WINAPI GetDeviceCaps(HDC hdc, int index) {
  DeviceContext* dc = Dc(hdc);
  return dc != nullptr ? gdi::DeviceCaps(dc, index) : 0;
}

PLATFORM_API int WINAPI ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput,
                                  LPSTR lpOutData) {
  DeviceContext* dc = Dc(hdc);
  return dc != nullptr ? gdi::Escape(dc, iEscape, cjInput, lpInData, cjOutput, lpOutData) : -1;
}

PLATFORM_API HGDIOBJ WINAPI GetStockObject(int i) {
  GdiObject* o = gdi::StockObject(i);
  if (o == nullptr) SetLastError(ERROR_INVALID_PARAMETER);
  return gdi::HandleOf(o);
}

PLATFORM_API HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
  DeviceContext* dc = Dc(hdc);
  GdiObject* o = gdi::FindObject(h);
  if (dc == nullptr || o == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (o->type == ObjectType::kRegion) {
    // A region is set as the clip instead of being swapped with a previous object. The result is
    // the integer from SetClipRegion, widened through INT_PTR to fit a handle: 2 comes back as
    // handle value 2.
    return reinterpret_cast<HGDIOBJ>(static_cast<INT_PTR>(gdi::SetClipRegion(dc, o)));
  }
  if (o->type == ObjectType::kBitmap) return gdi::HandleOf(gdi::SelectBitmap(dc, o));
  return gdi::HandleOf(gdi::Select(dc, o));
}

PLATFORM_API BOOL WINAPI DeleteObject(HGDIOBJ ho) { return gdi::DeleteGdiObject(ho); }

// Styles run from PS_SOLID to PS_INSIDEFRAME, PS_NULL among them. A width of zero or less becomes
// 1, which matters for dashes: LineStyleOf keeps them at width 1 and makes wider pens solid, so a
// PS_DASH pen of width 0 is dashed and one of width 3 is not.
PLATFORM_API HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color) {
  if (iStyle < PS_SOLID || iStyle > PS_INSIDEFRAME) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  GdiObject* o = gdi::NewObject(ObjectType::kPen);
  if (o == nullptr) return nullptr;
  o->penStyle = iStyle;
  o->penWidth = cWidth < 1 ? 1 : cWidth;
  // Keeps blue, green and red and drops the top byte, where a COLORREF can carry a palette flag:
  // 0x02336699 becomes 0x00336699.
  o->color = color & 0x00FFFFFFu;
  return static_cast<HPEN>(gdi::HandleOf(o));
}

PLATFORM_API HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  GdiObject* o = gdi::NewObject(ObjectType::kBrush);
  if (o == nullptr) return nullptr;
  o->color = color & 0x00FFFFFFu;
  return static_cast<HBRUSH>(gdi::HandleOf(o));
}

PLATFORM_API HBRUSH WINAPI CreateHatchBrush(int iHatch, COLORREF color) {
  if (iHatch < HS_HORIZONTAL || iHatch > HS_DIAGCROSS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  GdiObject* o = gdi::NewObject(ObjectType::kBrush);
  if (o == nullptr) return nullptr;
  // The style must be set, as a new object starts as a solid brush. Only the line colour is kept
  // here; MakeBrush adds the context's background colour and mode when something is drawn.
  o->brushStyle = gdi::BrushStyle::kHatch;
  o->hatch = iHatch;
  o->color = color & 0x00FFFFFFu;
  return static_cast<HBRUSH>(gdi::HandleOf(o));
}

PLATFORM_API HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lplf) {
  if (lplf == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  engine::Font* font = engine::NewFont(*lplf);
  if (font == nullptr) return nullptr;
  GdiObject* o = gdi::NewObject(ObjectType::kFont);
  if (o == nullptr) {
    // No object has taken the font, so it is freed here. Once stored in o->font, it is freed by
    // DeleteGdiObject.
    engine::FreeFont(font);
    return nullptr;
  }
  o->font = font;
  return static_cast<HFONT>(gdi::HandleOf(o));
}

PLATFORM_API HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2) {
  GdiObject* o = gdi::NewObject(ObjectType::kRegion);
  if (o == nullptr) return nullptr;
  RECTL r = engine::Normalized(RECTL{x1, y1, x2, y2});
  // An empty rectangle is not an error: the region is created with no rectangles in it and can
  // still serve as a CombineRgn destination.
  if (!engine::IsEmpty(r)) o->region.push_back(r);
  return static_cast<HRGN>(gdi::HandleOf(o));
}

PLATFORM_API int WINAPI CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode) {
  GdiObject* dst = Object(hrgnDst, ObjectType::kRegion);
  GdiObject* a = Object(hrgnSrc1, ObjectType::kRegion);
  // RGN_COPY uses only the first source, so the second handle is not looked up and may be null.
  GdiObject* b = iMode == RGN_COPY ? nullptr : Object(hrgnSrc2, ObjectType::kRegion);
  if (dst == nullptr || a == nullptr || (iMode != RGN_COPY && b == nullptr)) return 0;
  return gdi::CombineRegions(dst, a, b, iMode);
}

PLATFORM_API COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
  DeviceContext* dc = Dc(hdc);
  if (dc == nullptr) return CLR_INVALID;
  COLORREF old = dc->textColor;
  dc->textColor = color & 0x00FFFFFFu;
  return old;
}

// The background colour also reaches hatched brushes. MakeBrush reads it at each drawing call, so
// a change affects brushes that are already selected.
PLATFORM_API COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) {
  DeviceContext* dc = Dc(hdc);
  if (dc == nullptr) return CLR_INVALID;
  COLORREF old = dc->bkColor;
  dc->bkColor = color & 0x00FFFFFFu;
  return old;
}

PLATFORM_API int WINAPI SetBkMode(HDC hdc, int mode) {
  DeviceContext* dc = Dc(hdc);
  if (dc == nullptr) return 0;
  if (mode != TRANSPARENT && mode != OPAQUE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int old = dc->bkMode;
  dc->bkMode = mode;
  return old;
}

PLATFORM_API UINT WINAPI SetTextAlign(HDC hdc, UINT align) {
  DeviceContext* dc = Dc(hdc);
  if (dc == nullptr) return GDI_ERROR;
  UINT old = dc->textAlign;
  // The mask is 1 | 6 | 24, or 31, which also covers TA_RIGHT and TA_BOTTOM. Other flags are
  // dropped: 0x106 is stored as 6.
  dc->textAlign = align & (TA_UPDATECP | TA_CENTER | TA_BASELINE);
  return old;
}

// The mode reaches lines and path drawing through MixOf; FillWithBrush and FillRegion do not read
// it.
PLATFORM_API int WINAPI SetROP2(HDC hdc, int rop2) {
  DeviceContext* dc = Dc(hdc);
  if (dc == nullptr) return 0;
  if (rop2 < R2_BLACK || rop2 > R2_WHITE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int old = dc->rop2;
  dc->rop2 = rop2;
  return old;
}

PLATFORM_API int WINAPI SetStretchBltMode(HDC hdc, int mode) {
  DeviceContext* dc = Dc(hdc);
  if (dc == nullptr) return 0;
  if (mode < BLACKONWHITE || mode > HALFTONE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int old = dc->stretchMode;
  dc->stretchMode = mode;
  return old;
}

PLATFORM_API int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn) {
  DeviceContext* dc = Dc(hdc);
  if (dc == nullptr) return 0;
  const GdiObject* region = nullptr;
  // A null handle is valid and passes a null region on. A handle that fails the lookup must return
  // here, or it would be treated the same way.
  if (hrgn != nullptr && (region = Object(hrgn, ObjectType::kRegion)) == nullptr) return 0;
  return gdi::SetClipRegion(dc, region);
}

PLATFORM_API int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  DeviceContext* dc = Dc(hdc);
  return dc != nullptr ? gdi::IntersectClip(dc, RECTL{left, top, right, bottom}) : 0;
}

PLATFORM_API int WINAPI ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  DeviceContext* dc = Dc(hdc);
  return dc != nullptr ? gdi::ExcludeClip(dc, RECTL{left, top, right, bottom}) : 0;
}

PLATFORM_API BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  DeviceContext* dc = Dc(hdc);
  return dc != nullptr && Coordinates({left, top, right, bottom}) &&
         gdi::DrawRectangle(dc, RECTL{left, top, right, bottom});
}

PLATFORM_API BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  DeviceContext* dc = Dc(hdc);
  return dc != nullptr && Coordinates({left, top, right, bottom}) &&
         gdi::DrawEllipse(dc, RECTL{left, top, right, bottom});
}

PLATFORM_API BOOL WINAPI Polygon(HDC hdc, const POINT* apt, int cpt) {
  DeviceContext* dc = Dc(hdc);
  return dc != nullptr && PointsInRange(apt, cpt) && gdi::DrawPolygon(dc, apt, cpt, true);
}

PLATFORM_API BOOL WINAPI Polyline(HDC hdc, const POINT* apt, int cpt) {
  DeviceContext* dc = Dc(hdc);
  return dc != nullptr && PointsInRange(apt, cpt) && gdi::DrawPolygon(dc, apt, cpt, false);
}

PLATFORM_API BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
  DeviceContext* dc = Dc(hdc);
  if (dc == nullptr || !Coordinates({x, y})) return FALSE;
  // The old position is copied out before it is overwritten, and neither changes when the new one
  // is refused.
  if (lppt != nullptr) *lppt = dc->position;
  dc->position = POINT{x, y};
  return TRUE;
}

PLATFORM_API BOOL WINAPI LineTo(HDC hdc, int x, int y) {
  DeviceContext* dc = Dc(hdc);
  return dc != nullptr && Coordinates({x, y}) && gdi::DrawLineTo(dc, x, y);
}

// The operation is the third byte of rop: PATCOPY, 0x00F00021, gives 0xF0.
PLATFORM_API BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  DeviceContext* dc = Dc(hdc);
  // 0LL makes the far edges 64-bit sums, so a large x and w cannot overflow before the check. The
  // int sums for the rectangle are formed only after it has passed.
  return dc != nullptr && Coordinates({x, y, 0LL + x + w, 0LL + y + h}) &&
         gdi::FillWithBrush(dc, RECTL{x, y, x + w, y + h}, dc->brush, static_cast<BYTE>((rop >> 16) & 0xFF));
}

PLATFORM_API int WINAPI FillRect(HDC hdc, const RECT* lprc, HBRUSH hbr) {
  DeviceContext* dc = Dc(hdc);
  if (dc == nullptr) return 0;
  GdiObject* brush = Object(hbr, ObjectType::kBrush);
  if (brush == nullptr || lprc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!Coordinates({lprc->left, lprc->top, lprc->right, lprc->bottom})) return 0;
  // 0xF0 is the byte PatBlt takes from PATCOPY. The brush goes straight to the fill, so the
  // context's own selection stays as it is.
  return gdi::FillWithBrush(dc, engine::Rectl(*lprc), brush, 0xF0) ? 1 : 0;
}

PLATFORM_API BOOL WINAPI FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr) {
  DeviceContext* dc = Dc(hdc);
  if (dc == nullptr) return FALSE;
  GdiObject* region = Object(hrgn, ObjectType::kRegion);
  GdiObject* brush = Object(hbr, ObjectType::kBrush);
  return region != nullptr && brush != nullptr && gdi::FillRegion(dc, region, brush);
}

PLATFORM_API BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c) {
  DeviceContext* dc = Dc(hdc);
  if (dc == nullptr) return FALSE;
  // The count becomes unsigned below, where -1 would turn into 4294967295.
  if (c < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!Coordinates({x, y})) return FALSE;
  return gdi::DrawText(dc, x, y, 0, nullptr, lpString, static_cast<UINT>(c), nullptr);
}

PLATFORM_API BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString,
                                     UINT c, const INT* lpDx) {
  DeviceContext* dc = Dc(hdc);
  if (dc == nullptr || !Coordinates({x, y})) return FALSE;
  if (lprect != nullptr && !Coordinates({lprect->left, lprect->top, lprect->right, lprect->bottom})) return FALSE;
  return gdi::DrawText(dc, x, y, options, lprect, lpString, c, lpDx);
}

PLATFORM_API BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl) {
  DeviceContext* dc = Dc(hdc);
  return dc != nullptr && gdi::TextExtent(dc, lpString, c, psizl);
}

PLATFORM_API DWORD WINAPI GetGlyphIndicesW(HDC hdc, LPCWSTR lpstr, int c, LPWORD pgi, DWORD fl) {
  DeviceContext* dc = Dc(hdc);
  return dc != nullptr ? gdi::GlyphIndices(dc, lpstr, c, pgi, fl) : GDI_ERROR;
}

PLATFORM_API int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc,
                                      int ySrc, int SrcWidth, int SrcHeight, const void* lpBits,
                                      const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop) {
  DeviceContext* dc = Dc(hdc);
  if (dc == nullptr) return 0;
  // The far edges of both rectangles are summed in 64 bits and checked before the int sums below.
  // A negative extent is kept as it is: xDest 100 with DestWidth -40 gives left 100 and right 60.
  if (!Coordinates({xDest, yDest, 0LL + xDest + DestWidth, 0LL + yDest + DestHeight, xSrc, ySrc,
                    0LL + xSrc + SrcWidth, 0LL + ySrc + SrcHeight})) {
    return 0;
  }
  return gdi::StretchDib(dc, RECTL{xDest, yDest, xDest + DestWidth, yDest + DestHeight},
                         RECTL{xSrc, ySrc, xSrc + SrcWidth, ySrc + SrcHeight}, lpBits, lpbmi, iUsage, rop);
}

}  // extern "C"
