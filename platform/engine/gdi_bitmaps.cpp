#include "platform/engine/gdi_bitmaps.h"

#include <cstdlib>
#include <memory>

#include "platform/engine/gdi_drawing.h"
#include "platform/engine/pixels.h"
#include "platform/engine/punts.h"
#include "platform/engine/surfaces.h"
#include "win/errors.h"
#include "win/last_error.h"

namespace gdi {
namespace {

constexpr LONG kMaxSide = 32768;

struct SurfaceDeleter {
  void operator()(SURFOBJ* so) const {
    HSURF h = so->hsurf;
    engine::UnlockSurface(so);
    engine::DeleteSurface(h);
  }
};
using SurfaceHolder = std::unique_ptr<SURFOBJ, SurfaceDeleter>;
struct XlateDeleter {
  void operator()(engine::Xlate* x) const { engine::FreeXlate(x); }
};

SurfaceHolder LockedBitmap(SIZEL size, LONG stride, ULONG format, FLONG flags, void* bits) {
  HBITMAP bm = engine::CreateBitmap(size, stride, format, flags, bits);
  if (bm == nullptr) return nullptr;
  SURFOBJ* so = engine::LockSurface(reinterpret_cast<HSURF>(bm));
  if (so == nullptr) {
    engine::DeleteSurface(reinterpret_cast<HSURF>(bm));
    return nullptr;
  }
  return SurfaceHolder(so);
}

int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

template <class Fn>
Fn Hook(const DeviceContext* dc, ULONG index, FLONG flag) {
  return FromPfn<Fn>(HookedFunction(dc, index, flag));
}

}  // namespace

int StretchDib(DeviceContext* dc, RECTL dest, RECTL source, const void* bits, const BITMAPINFO* info, UINT usage,
               DWORD rop) {
  if (bits == nullptr || info == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biCompression != BI_RGB ||
      (h.biBitCount != 1 && h.biBitCount != 24) || h.biWidth <= 0 || h.biWidth > kMaxSide || h.biHeight == 0 ||
      h.biHeight < -kMaxSide || h.biHeight > kMaxSide) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  if (h.biBitCount == 1 && usage != DIB_RGB_COLORS) return Fail(ERROR_NOT_SUPPORTED);
  LONG width = h.biWidth, height = std::abs(h.biHeight);
  bool topDown = h.biHeight < 0;
  ULONG format = h.biBitCount == 1 ? BMF_1BPP : BMF_24BPP;
  LONG stride = engine::RowBytes(format, width);

  // One-bit pictures carry their two colours in the table behind the header.
  std::unique_ptr<engine::Xlate, XlateDeleter> xlate;
  if (format == BMF_1BPP) {
    const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(info) + h.biSize);
    ULONG entries = h.biClrUsed == 1 ? 1 : 2;
    ULONG colors[2] = {0, 0x00FFFFFFu};
    for (ULONG i = 0; i < entries; ++i) colors[i] = RGB(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue);
    xlate.reset(engine::NewTableXlate(colors, 2));
    if (xlate == nullptr) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }

  SurfaceHolder src = LockedBitmap(SIZEL{width, height}, stride, format, topDown ? BMF_TOPDOWN : 0,
                                   const_cast<void*>(bits));
  if (src == nullptr) return 0;

  // Picture coordinates count rows from the bottom for bottom-up pictures.
  LONG srcHeight = source.bottom - source.top;
  RECTL from = source;
  if (!topDown) {
    from.top = height - (source.top + srcHeight);
    from.bottom = from.top + srcHeight;
  }
  LONG dw = dest.right - dest.left, dh = dest.bottom - dest.top;
  LONG sw = from.right - from.left, sh = from.bottom - from.top;
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return 0;

  SurfaceLock lock(dc);
  if (lock.get() == nullptr) return 0;
  RECTL box = engine::Normalized(dest);
  ClipHolder clip;
  if (!MakeClip(dc, lock.size(), box, nullptr, &clip)) return 0;
  if (clip == nullptr) return std::abs(srcHeight);

  BYTE rop3 = static_cast<BYTE>((rop >> 16) & 0xFF);
  ROP4 rop4 = static_cast<ROP4>(rop3) | (static_cast<ROP4>(rop3) << 8);
  XLATEOBJ* pxlo = xlate != nullptr ? &xlate->obj : nullptr;
  BrushHolder brush;
  if (engine::RopUsesPattern(rop3)) brush = MakeBrush(dc, dc->brush);
  BRUSHOBJ* pbo = brush != nullptr ? &brush->obj : nullptr;
  POINTL origin{0, 0};
  BOOL ok = FALSE;

  bool sameSize = dw == sw && dh == sh;
  if (sameSize) {
    POINTL at{from.left, from.top};
    if (rop3 == 0xCC) {
      if (auto hook = Hook<PFN_DrvCopyBits>(dc, INDEX_DrvCopyBits, HOOK_COPYBITS)) {
        ok = hook(lock.get(), src.get(), &clip->obj, pxlo, &box, &at);
      } else {
        ok = engine::BitBlt(lock.get(), src.get(), nullptr, &clip->obj, pxlo, &box, &at, nullptr, nullptr, nullptr,
                            0xCCCC);
      }
    } else if (auto hook = Hook<PFN_DrvBitBlt>(dc, INDEX_DrvBitBlt, HOOK_BITBLT)) {
      ok = hook(lock.get(), src.get(), nullptr, &clip->obj, pxlo, &box, &at, nullptr, pbo, &origin, rop4);
    } else {
      ok = engine::BitBlt(lock.get(), src.get(), nullptr, &clip->obj, pxlo, &box, &at, nullptr, pbo, &origin, rop4);
    }
  } else if (rop3 == 0xCC) {
    if (auto hook = Hook<PFN_DrvStretchBlt>(dc, INDEX_DrvStretchBlt, HOOK_STRETCHBLT)) {
      ok = hook(lock.get(), src.get(), nullptr, &clip->obj, pxlo, nullptr, nullptr, &dest, &from, nullptr,
                static_cast<ULONG>(dc->stretchMode));
    } else {
      ok = engine::StretchBlt(lock.get(), src.get(), &clip->obj, pxlo, &dest, &from);
    }
  } else {
    // Other operations on a stretched picture: stretch it first, then blit the result.
    LONG tw = std::abs(dw), th = std::abs(dh);
    SurfaceHolder stretched =
        LockedBitmap(SIZEL{tw, th}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr);
    if (stretched == nullptr) return 0;
    RECTL inside{dw < 0 ? tw : 0, dh < 0 ? th : 0, dw < 0 ? 0 : tw, dh < 0 ? 0 : th};
    if (!engine::StretchBlt(stretched.get(), src.get(), nullptr, pxlo, &inside, &from)) return 0;
    POINTL at{0, 0};
    if (auto hook = Hook<PFN_DrvBitBlt>(dc, INDEX_DrvBitBlt, HOOK_BITBLT)) {
      ok = hook(lock.get(), stretched.get(), nullptr, &clip->obj, nullptr, &box, &at, nullptr, pbo, &origin, rop4);
    } else {
      ok = engine::BitBlt(lock.get(), stretched.get(), nullptr, &clip->obj, nullptr, &box, &at, nullptr, pbo, &origin,
                          rop4);
    }
  }
  return ok ? std::abs(srcHeight) : 0;
}

}  // namespace gdi
