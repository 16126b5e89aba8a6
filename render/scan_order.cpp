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

// A landscape line is a surface column (1023 - k, or k rotated), read from row 0 down, or from row 639 up
// when rotated: where its first dot's byte lies and the step to the next dot's.
struct ColumnWalk {
  int column;
  const BYTE* first;
  std::ptrdiff_t step;
};
ColumnWalk MonoColumnWalk(const MonoSide& black, bool rotated, int k) {
  const int column = rotated ? k : kImageLines - 1 - k;
  const BYTE* first = black.bits + (column >> 3);
  if (!rotated) return {column, first, black.delta};
  return {column, first + (kLineDots - 1) * static_cast<std::ptrdiff_t>(black.delta), -static_cast<std::ptrdiff_t>(black.delta)};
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
  const ColumnWalk walk = MonoColumnWalk(black, rotated, k);
  const BYTE mask = static_cast<BYTE>(0x80 >> (walk.column & 7));
  const BYTE* p = walk.first;
  const std::ptrdiff_t step = walk.step;
  for (int i = 0; i < kMonoLineBytes; ++i) {
    BYTE byte = 0;
    for (int bit = 0; bit < 8; ++bit, p += step)
      if ((*p & mask) == 0) byte |= static_cast<BYTE>(0x80 >> bit);
    out[i] = byte;
  }
}

void MonoLandscapeLines8(const MonoSide& black, bool rotated, int firstLine, BYTE (*out)[kMonoLineBytes]) {
  // The group's columns share one byte of every row; not rotated they run down from its last bit.
  const ColumnWalk walk = MonoColumnWalk(black, rotated, firstLine);
  const BYTE* p = walk.first;
  const std::ptrdiff_t step = walk.step;
  for (int i = 0; i < kMonoLineBytes; ++i) {
    // Eight dots of the line, one surface byte each, inverted so that 1 is black.
    std::uint64_t rows = 0;
    for (int j = 0; j < 8; ++j, p += step) rows = (rows << 8) | static_cast<BYTE>(~*p);
    // Eight white dots in all eight lines, as most of a black panel is, turn into nothing.
    if (rows == 0) {
      for (int t = 0; t < 8; ++t) out[t][i] = 0;
      continue;
    }
    const std::uint64_t turned = Transpose8x8(rows);
    for (int t = 0; t < 8; ++t) {
      const int bit = rotated ? t : 7 - t;  // the column's bit within its byte, from the highest
      out[t][i] = static_cast<BYTE>(turned >> (56 - 8 * bit));
    }
  }
}

}  // namespace render
