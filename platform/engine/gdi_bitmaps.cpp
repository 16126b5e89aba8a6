/*
 * Draws an application's picture on a DC: the header yields the layout, the caller's bits become a
 * source surface, and TransferToDc does the drawing. One-bit pictures also get a two-entry colour
 * translation; other formats pass none. The result is the number of source rows, or 0 on failure
 * or when either rectangle is empty.
 */
#include "platform/engine/gdi_bitmaps.h"

#include <cstdlib>

#include "platform/engine/dib_layout.h"
#include "platform/engine/gdi_drawing.h"
#include "platform/engine/gdi_transfer.h"
#include "win/errors.h"
#include "win/last_error.h"

namespace gdi {
namespace {

int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

}  // namespace

int StretchDib(DeviceContext* dc, RECTL dest, RECTL source, const void* bits, const BITMAPINFO* info, UINT usage,
               DWORD rop) {
  if (bits == nullptr || info == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  DibLayout layout;
  if (!DibLayoutOf(info->bmiHeader, &layout)) return 0;
  if (layout.format == BMF_1BPP && usage != DIB_RGB_COLORS) return Fail(ERROR_NOT_SUPPORTED);

  // One-bit pictures carry their two colours in the table behind the header.
  XlateHolder xlate;
  if (layout.format == BMF_1BPP) {
    std::vector<ULONG> colors = DibColors(info);
    xlate.reset(engine::NewTableXlate(colors.data(), 2));
    if (xlate == nullptr) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }

  SurfaceHolder src = LockedBitmap(SIZEL{layout.width, layout.height}, layout.stride, layout.format,
                                   layout.topDown ? BMF_TOPDOWN : 0, const_cast<void*>(bits));
  if (src == nullptr) return 0;

  // Picture coordinates count rows from the bottom for bottom-up pictures.
  LONG srcHeight = source.bottom - source.top;
  RECTL from = source;
  if (!layout.topDown) {
    // Flips the rectangle to rows counted from the top. In a picture 100 rows high, source rows 10
    // to 30 become 70 to 90; a mirrored source, 30 to 10, becomes 90 to 70 and stays mirrored.
    from.top = layout.height - (source.top + srcHeight);
    from.bottom = from.top + srcHeight;
  }
  if (dest.right == dest.left || dest.bottom == dest.top || from.right == from.left || from.bottom == from.top) {
    return 0;
  }
  XLATEOBJ* pxlo = xlate != nullptr ? &xlate->obj : nullptr;
  return TransferToDc(dc, dest, src.get(), from, pxlo, rop) ? std::abs(srcHeight) : 0;
}

}  // namespace gdi
