#include "render/scan_order.h"

namespace render {
namespace {

BYTE ReverseBits(BYTE b) {
  b = static_cast<BYTE>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<BYTE>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  b = static_cast<BYTE>((b & 0xAA) >> 1 | (b & 0x55) << 1);
  return b;
}

}  // namespace

LineWalk ColorLineWalk(LONG delta, bool landscape, bool rotated, long format, int line) {
  const int k = (format == kFormatColorPacked) ? kImageLines - 1 - line : line;
  const std::ptrdiff_t d = delta;
  if (!landscape) {
    if (!rotated) return {(kImageLines - 1 - k) * d + (kLineDots - 1) * 3, -3};
    return {k * d, 3};
  }
  if (!rotated) return {(kImageLines - 1 - k) * 3, d};
  return {(kLineDots - 1) * d + k * 3, -d};
}

void MonoLine(const MonoSide& black, bool landscape, bool rotated, int k, BYTE* out) {
  const std::ptrdiff_t d = black.delta;
  if (!landscape) {
    if (!rotated) {
      const BYTE* row = black.bits + (kImageLines - 1 - k) * d;
      for (int i = 0; i < kMonoLineBytes; ++i) out[i] = static_cast<BYTE>(~ReverseBits(row[kMonoLineBytes - 1 - i]));
    } else {
      const BYTE* row = black.bits + k * d;
      for (int i = 0; i < kMonoLineBytes; ++i) out[i] = static_cast<BYTE>(~row[i]);
    }
    return;
  }
  const int column = rotated ? k : kImageLines - 1 - k;
  const BYTE mask = static_cast<BYTE>(0x80 >> (column & 7));
  const BYTE* p = black.bits + (column >> 3);
  std::ptrdiff_t step = d;
  if (rotated) {
    p += (kLineDots - 1) * d;
    step = -d;
  }
  for (int i = 0; i < kMonoLineBytes; ++i) {
    BYTE byte = 0;
    for (int bit = 0; bit < 8; ++bit, p += step)
      if ((*p & mask) == 0) byte |= static_cast<BYTE>(0x80 >> bit);
    out[i] = byte;
  }
}

}  // namespace render
