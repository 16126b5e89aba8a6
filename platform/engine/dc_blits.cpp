#include "platform/engine/dc_blits.h"

#include "platform/engine/bitmap_objects.h"
#include "platform/engine/gdi_drawing.h"
#include "platform/engine/gdi_transfer.h"
#include "platform/engine/memory_dc.h"
#include "platform/engine/pixels.h"
#include "win/errors.h"
#include "win/last_error.h"

namespace gdi {

BOOL BlitBetween(DeviceContext* dst, RECTL dest, DeviceContext* src, RECTL from, DWORD rop) {
  BYTE rop3 = static_cast<BYTE>((rop >> 16) & 0xFF);
  if (!engine::RopUsesSource(rop3)) return TransferToDc(dst, dest, nullptr, from, nullptr, rop);
  if (src == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  SurfaceLock source(src);
  if (source.get() == nullptr) return FALSE;
  // A one-bit source stands for two colours on a colour target: its DIB section's own, or the target's
  // text (clear dots) and background (set dots) colours. Between one-bit surfaces the bits are copied.
  XlateHolder xlate;
  if (source.get()->iBitmapFormat == BMF_1BPP && CompatibleFormat(dst) != BMF_1BPP) {
    const GdiObject* bitmap = src->memory ? src->bitmap : nullptr;
    std::vector<ULONG> colors = OneBitColors(bitmap, dst->textColor, dst->bkColor);
    xlate.reset(engine::NewTableXlate(colors.data(), 2));
    if (xlate == nullptr) return FALSE;
  }
  return TransferToDc(dst, dest, source.get(), from, xlate != nullptr ? &xlate->obj : nullptr, rop);
}

}  // namespace gdi
