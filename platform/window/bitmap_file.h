// Pictures of .bmp files: every size and offset the file states is checked against its bytes before
// anything is read, so a truncated or lying file is refused instead of read past.
#pragma once

#include <cstddef>
#include <vector>

#include "win/gdi.h"
#include "win/types.h"

namespace window {

struct BitmapPicture {
  LONG width = 0;
  LONG height = 0;
  WORD bitCount = 24;       // 1 or 24
  RGBQUAD colors[2] = {};   // the two colours of a one-bit picture
  LONG stride = 0;          // bytes per row, whole 32-bit words
  std::vector<BYTE> rows;   // top row first
};

// Uncompressed 1, 4, 8 and 24-bit pictures, bottom-up or top-down, with a 40-byte or longer information
// header. Four and eight-bit pictures become 24-bit through their palette (indexes beyond it are black);
// one-bit pictures stay one-bit unless expand is set. False with *error set: ERROR_INVALID_DATA for a
// malformed or truncated file, ERROR_NOT_SUPPORTED for compression and other depths.
bool DecodeBitmapFile(const BYTE* data, std::size_t size, bool expand, BitmapPicture* picture, DWORD* error);

}  // namespace window
