/*
 * Chooses the cheapest driver call that can carry out a block transfer and falls back to the
 * engine's version of the same call when it is not hooked. The destination is locked and clipped
 * first, then the raster operation and the two sizes decide between copy, blit, stretch, and
 * stretch followed by blit. The signs of the widths and heights carry mirroring, so they are kept
 * until a branch no longer needs them.
 */
#include "platform/engine/gdi_transfer.h"

#include <cstdlib>

#include "platform/engine/gdi_drawing.h"
#include "platform/engine/pixels.h"
#include "platform/engine/punts.h"

namespace gdi {
namespace {

template <class Fn>
Fn Hook(const DeviceContext* dc, ULONG index, FLONG flag) {
  return FromPfn<Fn>(HookedFunction(dc, index, flag));
}

}  // namespace

BOOL TransferToDc(DeviceContext* dc, RECTL dest, SURFOBJ* src, RECTL from, XLATEOBJ* pxlo, DWORD rop) {
  LONG dw = dest.right - dest.left, dh = dest.bottom - dest.top;
  LONG sw = from.right - from.left, sh = from.bottom - from.top;
  // SRCCOPY, 0x00CC0020, gives 0xCC here.
  BYTE rop3 = static_cast<BYTE>((rop >> 16) & 0xFF);
  bool readsSource = engine::RopUsesSource(rop3);
  // Empty rectangles are a success with nothing to draw; an empty source matters only if the
  // operation reads it.
  if (dw == 0 || dh == 0 || (readsSource && (sw == 0 || sh == 0))) return TRUE;

  SurfaceLock lock(dc);
  if (lock.get() == nullptr) return FALSE;
  RECTL box = engine::Normalized(dest);
  ClipHolder clip;
  if (!MakeClip(dc, lock.size(), box, nullptr, &clip)) return FALSE;
  if (clip == nullptr) return TRUE;

  // The code is repeated for foreground and background, as no mask is used: 0x5A becomes 0x5A5A.
  ROP4 rop4 = static_cast<ROP4>(rop3) | (static_cast<ROP4>(rop3) << 8);
  BrushHolder brush;
  if (engine::RopUsesPattern(rop3)) brush = MakeBrush(dc, dc->brush);
  BRUSHOBJ* pbo = brush != nullptr ? &brush->obj : nullptr;
  POINTL origin{0, 0};

  // Without a source, or with rectangles of one size (mirrored alike), this is a plain blit.
  if (!readsSource || (dw == sw && dh == sh)) {
    // Equal signed sizes mean both rectangles are inverted alike, for example both widths are -10,
    // so the mirrors cancel and normalized corners suffice.
    RECTL normal = engine::Normalized(from);
    POINTL at{normal.left, normal.top};
    POINTL* pat = readsSource ? &at : nullptr;
    SURFOBJ* source = readsSource ? src : nullptr;
    if (rop3 == 0xCC) {
      if (auto hook = Hook<PFN_DrvCopyBits>(dc, INDEX_DrvCopyBits, HOOK_COPYBITS)) {
        return hook(lock.get(), source, &clip->obj, pxlo, &box, pat);
      }
      return engine::BitBlt(lock.get(), source, nullptr, &clip->obj, pxlo, &box, pat, nullptr, nullptr, nullptr,
                            0xCCCC);
    }
    if (auto hook = Hook<PFN_DrvBitBlt>(dc, INDEX_DrvBitBlt, HOOK_BITBLT)) {
      return hook(lock.get(), source, nullptr, &clip->obj, pxlo, &box, pat, nullptr, pbo, &origin, rop4);
    }
    return engine::BitBlt(lock.get(), source, nullptr, &clip->obj, pxlo, &box, pat, nullptr, pbo, &origin, rop4);
  }
  if (rop3 == 0xCC) {
    if (auto hook = Hook<PFN_DrvStretchBlt>(dc, INDEX_DrvStretchBlt, HOOK_STRETCHBLT)) {
      // The rectangles go out as given, not normalized, since their inversion tells the driver to
      // mirror.
      return hook(lock.get(), src, nullptr, &clip->obj, pxlo, nullptr, nullptr, &dest, &from, nullptr,
                  static_cast<ULONG>(dc->stretchMode));
    }
    return engine::StretchBlt(lock.get(), src, &clip->obj, pxlo, &dest, &from);
  }
  // Other operations on a stretched picture: stretch it first, then blit the result.
  LONG tw = std::abs(dw), th = std::abs(dh);
  SurfaceHolder stretched = LockedBitmap(SIZEL{tw, th}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr);
  if (stretched == nullptr) return FALSE;
  // The mirror is done in this stretch: a dw of -20 gives left 20 and right 0. The blit afterwards
  // uses the normalized box and does not mirror again.
  RECTL inside{dw < 0 ? tw : 0, dh < 0 ? th : 0, dw < 0 ? 0 : tw, dh < 0 ? 0 : th};
  if (!engine::StretchBlt(stretched.get(), src, nullptr, pxlo, &inside, &from)) return FALSE;
  POINTL at{0, 0};
  if (auto hook = Hook<PFN_DrvBitBlt>(dc, INDEX_DrvBitBlt, HOOK_BITBLT)) {
    // No colour translation here, because the stretch has already applied pxlo; passing it again
    // would translate twice.
    return hook(lock.get(), stretched.get(), nullptr, &clip->obj, nullptr, &box, &at, nullptr, pbo, &origin, rop4);
  }
  return engine::BitBlt(lock.get(), stretched.get(), nullptr, &clip->obj, nullptr, &box, &at, nullptr, pbo, &origin,
                        rop4);
}

}  // namespace gdi
