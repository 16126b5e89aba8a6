/*
 * Checks a bitmap header and turns it into row sizes, and reads the two colours of a one-bit
 * picture. DibColors does no checks of its own, so call it only for a header DibLayoutOf has
 * accepted.
 */
#include "platform/engine/dib_layout.h"

#include "platform/engine/surfaces.h"
#include "win/errors.h"
#include "win/last_error.h"

namespace gdi {
namespace {

// The engine's own limits for a bitmap (see surfaces.cpp).
constexpr LONG kMaxSide = 32768;
constexpr std::size_t kMaxBytes = std::size_t{256} << 20;

bool Refuse() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

}  // namespace

bool DibLayoutOf(const BITMAPINFOHEADER& h, DibLayout* layout) {
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biCompression != BI_RGB ||
      (h.biBitCount != 1 && h.biBitCount != 24) || h.biWidth <= 0 || h.biWidth > kMaxSide || h.biHeight == 0 ||
      h.biHeight < -kMaxSide || h.biHeight > kMaxSide) {
    return Refuse();
  }
  DibLayout l;
  l.width = h.biWidth;
  l.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  l.topDown = h.biHeight < 0;
  l.format = h.biBitCount == 1 ? BMF_1BPP : BMF_24BPP;
  l.stride = engine::RowBytes(l.format, l.width);
  // Widened before multiplying: 32768 by 32768 dots at 24 bits take 98304 * 32768 = 3221225472
  // bytes, more than a LONG holds. Such sides pass the checks above, so only the byte limit
  // refuses them.
  l.bytes = static_cast<std::size_t>(l.stride) * static_cast<std::size_t>(l.height);
  if (l.bytes > kMaxBytes) return Refuse();
  *layout = l;
  return true;
}

std::vector<ULONG> DibColors(const BITMAPINFO* info) {
  std::vector<ULONG> colors = {0, 0x00FFFFFFu};
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // The table starts biSize bytes in, so headers longer than BITMAPINFOHEADER work too.
  const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(info) + h.biSize);
  ULONG entries = h.biClrUsed == 1 ? 1 : 2;
  for (ULONG i = 0; i < entries; ++i) colors[i] = RGB(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue);
  return colors;
}

}  // namespace gdi
