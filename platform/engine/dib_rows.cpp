#include "platform/engine/dib_rows.h"

#include <algorithm>

#include "platform/engine/bitmap_objects.h"
#include "platform/engine/dib_layout.h"
#include "platform/engine/gdi_drawing.h"
#include "platform/engine/punts.h"
#include "platform/engine/surfaces.h"
#include "win/errors.h"
#include "win/last_error.h"

namespace gdi {
namespace {

int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

// The scan lines of a DIB against the bitmap's rows: `top` is the bitmap row of the first line in the
// caller's memory counted from the top of the band, `count` the lines that exist.
struct Band {
  LONG top = 0;
  LONG count = 0;
};

bool BandOf(const DibLayout& layout, UINT start, UINT lines, Band* band) {
  if (start >= static_cast<UINT>(layout.height) || lines == 0) return false;
  LONG count = static_cast<LONG>(std::min<UINT>(lines, static_cast<UINT>(layout.height) - start));
  LONG first = static_cast<LONG>(start);
  // Scan lines count from the bottom of a bottom-up DIB.
  band->top = layout.topDown ? first : layout.height - first - count;
  band->count = count;
  return true;
}

// The DIB's layout, which must have the bitmap's size (the rows are copied, not stretched).
bool MatchingLayout(const GdiObject* bitmap, const BITMAPINFOHEADER& header, UINT usage, DibLayout* layout) {
  if (!DibLayoutOf(header, layout)) return false;
  SIZEL size = BitmapSize(bitmap);
  if (layout->width != size.cx || layout->height != size.cy) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (usage != DIB_RGB_COLORS) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
  }
  return true;
}

BOOL CopyBand(SURFOBJ* target, SURFOBJ* source, LONG width, LONG targetTop, LONG sourceTop, LONG count,
              XLATEOBJ* pxlo) {
  RECTL rect{0, targetTop, width, targetTop + count};
  POINTL at{0, sourceTop};
  return engine::BitBlt(target, source, nullptr, nullptr, pxlo, &rect, &at, nullptr, nullptr, nullptr, 0xCCCC);
}

}  // namespace

int ReadDibRows(const GdiObject* bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage) {
  if (info == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER)) return Fail(ERROR_INVALID_PARAMETER);
  SIZEL size = BitmapSize(bitmap);
  ULONG format = BitmapFormat(bitmap);
  if (bits == nullptr && h.biBitCount == 0) {
    // The caller asks what the bitmap is; no colour table is written (the buffer may hold only the header).
    h.biWidth = size.cx;
    h.biHeight = size.cy;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(engine::BitsPerDot(format));
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(engine::RowBytes(format, size.cx) * size.cy);
    h.biClrUsed = 0;
    h.biClrImportant = 0;
    return static_cast<int>(size.cy);
  }
  DibLayout layout;
  if (!MatchingLayout(bitmap, h, usage, &layout)) return 0;
  h.biSizeImage = static_cast<DWORD>(layout.bytes);
  std::vector<ULONG> colors = OneBitColors(bitmap, RGB(0, 0, 0), RGB(255, 255, 255));
  if (layout.format == BMF_1BPP) {
    // One-bit rows copy the bitmap's own bits when it has one bit, else dark dots clear and light ones set.
    if (format != BMF_1BPP) colors = {RGB(0, 0, 0), RGB(255, 255, 255)};
    auto* table = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(info) + h.biSize);
    ULONG entries = h.biClrUsed == 1 ? 1 : 2;
    for (ULONG i = 0; i < entries; ++i) {
      table[i] = RGBQUAD{GetBValue(colors[i]), GetGValue(colors[i]), GetRValue(colors[i]), 0};
    }
  }
  if (bits == nullptr) return static_cast<int>(size.cy);
  Band band;
  if (!BandOf(layout, start, lines, &band)) return 0;
  SurfaceHolder dib = LockedBitmap(SIZEL{layout.width, band.count}, layout.stride, layout.format,
                                   layout.topDown ? BMF_TOPDOWN : 0, bits);
  SURFOBJ* source = engine::LockSurface(bitmap->surface);
  if (dib == nullptr || source == nullptr) {
    if (source != nullptr) engine::UnlockSurface(source);
    return 0;
  }
  XlateHolder xlate;
  if (format == BMF_1BPP && layout.format != BMF_1BPP) xlate.reset(engine::NewTableXlate(colors.data(), 2));
  BOOL ok = CopyBand(dib.get(), source, layout.width, 0, band.top, band.count, xlate != nullptr ? &xlate->obj : nullptr);
  engine::UnlockSurface(source);
  return ok ? static_cast<int>(band.count) : 0;
}

int WriteDibRows(GdiObject* bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  if (info == nullptr || bits == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  DibLayout layout;
  if (!MatchingLayout(bitmap, info->bmiHeader, usage, &layout)) return 0;
  Band band;
  if (!BandOf(layout, start, lines, &band)) return 0;
  SurfaceHolder dib = LockedBitmap(SIZEL{layout.width, band.count}, layout.stride, layout.format,
                                   layout.topDown ? BMF_TOPDOWN : 0, const_cast<void*>(bits));
  SURFOBJ* target = engine::LockSurface(bitmap->surface);
  if (dib == nullptr || target == nullptr) {
    if (target != nullptr) engine::UnlockSurface(target);
    return 0;
  }
  XlateHolder xlate;
  if (layout.format == BMF_1BPP) {
    std::vector<ULONG> colors = DibColors(info);
    xlate.reset(engine::NewTableXlate(colors.data(), 2));
  }
  BOOL ok = CopyBand(target, dib.get(), layout.width, band.top, 0, band.count, xlate != nullptr ? &xlate->obj : nullptr);
  engine::UnlockSurface(target);
  return ok ? static_cast<int>(band.count) : 0;
}

}  // namespace gdi
