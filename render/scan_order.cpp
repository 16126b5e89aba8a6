#include "render/scan_order.h"

#include <cstdint>

namespace render {
namespace {

BYTE ReverseBits(BYTE b) {
  b = static_cast<BYTE>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<BYTE>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  b = static_cast<BYTE>((b & 0xAA) >> 1 | (b & 0x55) << 1);
  return b;
}

// Rows as the bytes of x, row 0 the highest: afterwards byte 7 - c (from the lowest) holds bit c of every
// row (bits counted from the most significant), row 0 in its highest bit.
std::uint64_t Transpose8x8(std::uint64_t x) {
  std::uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
  x = x ^ t ^ (t << 7);
  t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
  x = x ^ t ^ (t << 14);
  t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
  return x ^ t ^ (t << 28);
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

void MonoLandscapeLines8(const MonoSide& black, bool rotated, int firstLine, BYTE (*out)[kMonoLineBytes]) {
  const std::ptrdiff_t d = black.delta;
  // Not rotated, line k is column 1023 - k: the group's columns run down from a byte's last bit.
  const int column = rotated ? firstLine : kImageLines - 1 - firstLine;
  const BYTE* p = black.bits + (column >> 3);
  std::ptrdiff_t step = d;
  if (rotated) {
    p += (kLineDots - 1) * d;
    step = -d;
  }
  for (int i = 0; i < kMonoLineBytes; ++i) {
    // Eight dots of the line, one surface byte each, inverted so that 1 is black.
    std::uint64_t rows = 0;
    for (int j = 0; j < 8; ++j, p += step) rows = (rows << 8) | static_cast<BYTE>(~*p);
    const std::uint64_t turned = Transpose8x8(rows);
    for (int t = 0; t < 8; ++t) {
      const int bit = rotated ? t : 7 - t;  // the column's bit within its byte, from the highest
      out[t][i] = static_cast<BYTE>(turned >> (56 - 8 * bit));
    }
  }
}

}  // namespace render
