// The application-side calls of memory DCs and bitmaps. Thin: handle and argument checks, then the plain
// functions.
#include "platform/engine/bitmap_objects.h"
#include "platform/engine/dc_blits.h"
#include "platform/engine/device_context.h"
#include "platform/engine/dib_rows.h"
#include "platform/engine/gdi_arguments.h"
#include "platform/engine/memory_dc.h"
#include "win/errors.h"
#include "win/gdi.h"
#include "win/last_error.h"

using gdi::DeviceContext;
using gdi::GdiObject;
using gdi::Coordinates;
using gdi::Dc;

namespace {

// A DC that may be null (the screen) but not a stale or foreign one.
bool OptionalDc(HDC hdc, DeviceContext** dc) {
  *dc = nullptr;
  // A null handle succeeds with *dc still null, so a true result does not promise a DC: test the
  // pointer before using it.
  if (hdc == nullptr) return true;
  *dc = Dc(hdc);
  return *dc != nullptr;
}

// Sets the last error itself when the handle names no bitmap, so callers can return their failure
// value straight away.
GdiObject* Bitmap(HGDIOBJ h) {
  GdiObject* o = gdi::FindBitmap(h);
  if (o == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return o;
}

HBITMAP HandleOfBitmap(GdiObject* o) { return reinterpret_cast<HBITMAP>(gdi::HandleOf(o)); }

}  // namespace

extern "C" {

PLATFORM_API HDC WINAPI CreateCompatibleDC(HDC hdc) {
  DeviceContext* like = nullptr;
  // With a null handle, like stays null and NewMemoryDc is called without a model DC; a stale
  // handle ends here.
  if (!OptionalDc(hdc, &like)) return nullptr;
  DeviceContext* dc = gdi::NewMemoryDc(like);
  return dc != nullptr ? gdi::HandleOf(dc) : nullptr;
}

PLATFORM_API HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
  // Null is refused here, unlike in CreateCompatibleDC, because the format of the new bitmap is
  // taken from this DC.
  DeviceContext* dc = Dc(hdc);
  if (dc == nullptr) return nullptr;
  // Only negative sizes are errors; zero is a valid request handled below, so 0 by 50 yields a 1
  // by 1 bitmap.
  if (cx < 0 || cy < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A bitmap of no size is the one-dot monochrome bitmap, as on Windows.
  if (cx == 0 || cy == 0) return HandleOfBitmap(gdi::NewBitmap(1, 1, BMF_1BPP));
  return HandleOfBitmap(gdi::NewBitmap(cx, cy, gdi::CompatibleFormat(dc)));
}

PLATFORM_API HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits,
                                             HANDLE hSection, DWORD) {
  // Cleared ahead of the checks, so a caller that ignores a failed return finds null there and not
  // a leftover pointer.
  if (ppvBits != nullptr) *ppvBits = nullptr;
  // The DC is only checked for being live; size and format come from pbmi.
  DeviceContext* dc = nullptr;
  if (!OptionalDc(hdc, &dc)) return nullptr;
  if (pbmi == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Sections over a caller's file mapping and colour tables of palette indices are refused. The
  // offset parameter is unnamed because it only matters with a mapping.
  if (hSection != nullptr || usage != DIB_RGB_COLORS) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  return HandleOfBitmap(gdi::NewDibSection(pbmi, ppvBits));
}

PLATFORM_API BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
  DeviceContext* dst = Dc(hdc);
  DeviceContext* src = nullptr;
  // A null source DC is let through as a null src, since raster operations such as PATCOPY read no
  // source.
  if (dst == nullptr || !OptionalDc(hdcSrc, &src)) return FALSE;
  // The leading 0LL makes each sum 64-bit. With x = 2147483647 and cx = 1 an int sum would
  // overflow; here it is 2147483648 and Coordinates refuses it. Once this passes, the int sums in
  // the rectangles below cannot overflow, so the check must stay ahead of them.
  if (!Coordinates({x, y, 0LL + x + cx, 0LL + y + cy, x1, y1, 0LL + x1 + cx, 0LL + y1 + cy})) return FALSE;
  return gdi::BlitBetween(dst, RECTL{x, y, x + cx, y + cy}, src, RECTL{x1, y1, x1 + cx, y1 + cy}, rop);
}

PLATFORM_API BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc,
                                    int ySrc, int wSrc, int hSrc, DWORD rop) {
  DeviceContext* dst = Dc(hdcDest);
  DeviceContext* src = nullptr;
  if (dst == nullptr || !OptionalDc(hdcSrc, &src)) return FALSE;
  if (!Coordinates({xDest, yDest, 0LL + xDest + wDest, 0LL + yDest + hDest, xSrc, ySrc, 0LL + xSrc + wSrc,
                    0LL + ySrc + hSrc})) {
    return FALSE;
  }
  // Negative extents are passed on unnormalised: xDest 100 with wDest -40 gives left 100 and right
  // 60. That order is what tells BlitBetween about mirroring, so do not sort the edges here.
  return gdi::BlitBetween(dst, RECTL{xDest, yDest, xDest + wDest, yDest + hDest}, src,
                          RECTL{xSrc, ySrc, xSrc + wSrc, ySrc + hSrc}, rop);
}

PLATFORM_API int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, BITMAPINFO* lpbmi,
                                  UINT usage) {
  DeviceContext* dc = nullptr;
  // A stale DC fails the call although the rows are read from the bitmap alone; null is accepted.
  if (!OptionalDc(hdc, &dc)) return 0;
  GdiObject* bitmap = Bitmap(hbm);
  return bitmap != nullptr ? gdi::ReadDibRows(bitmap, start, cLines, lpvBits, lpbmi, usage) : 0;
}

PLATFORM_API int WINAPI SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits,
                                  const BITMAPINFO* lpbmi, UINT ColorUse) {
  DeviceContext* dc = nullptr;
  // As in GetDIBits, the DC is validated and then plays no part in the transfer.
  if (!OptionalDc(hdc, &dc)) return 0;
  GdiObject* bitmap = Bitmap(hbm);
  return bitmap != nullptr ? gdi::WriteDibRows(bitmap, start, cLines, lpBits, lpbmi, ColorUse) : 0;
}

PLATFORM_API int WINAPI GetObjectW(HANDLE h, int c, LPVOID pv) {
  GdiObject* o = gdi::FindObject(h);
  if (o == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // FindObject accepts handles of other object types too, so the type must be known before
  // BitmapRecord treats the object as a bitmap.
  if (o->type != gdi::ObjectType::kBitmap) {
    SetLastError(ERROR_NOT_SUPPORTED);  // only bitmaps are described so far
    return 0;
  }
  return gdi::BitmapRecord(o, c, pv);
}

}  // extern "C"
