// One-bit bitmap files (the user's varnish pictures), read from their bytes without trusting them.
#pragma once

#include <cstddef>

#include "win/types.h"

namespace render {

// Files above this size are not read.
inline constexpr std::size_t kMaxBitmapFileBytes = 64u << 20;

// A one-bit picture inside the file's bytes. Rows are `stride` bytes, leftmost dot in the most
// significant bit; bit value 0 is black and 1 white, whatever colours the file's table names.
struct OneBitPicture {
  const BYTE* bits;
  std::size_t stride;
  int width;
  int height;
  bool topDown;  // the first stored row is the top row
};

// False for any file that is not a one-bit bitmap with a 40-byte info header and a two-entry colour
// table, or whose header sizes do not fit the file's bytes.
bool ParseOneBitBitmap(const BYTE* file, std::size_t size, OneBitPicture* picture);

// Whether dot (x, y) of the upright picture (row 0 on top) is black.
inline bool IsBlackDot(const OneBitPicture& p, int x, int y) {
  const int row = p.topDown ? y : p.height - 1 - y;
  const BYTE byte = p.bits[static_cast<std::size_t>(row) * p.stride + static_cast<std::size_t>(x >> 3)];
  return (byte & (0x80 >> (x & 7))) == 0;
}

}  // namespace render
