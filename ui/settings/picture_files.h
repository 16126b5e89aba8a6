// The picture files the settings dialogs read: the colour preview beside the driver and the user's one-bit
// bitmaps for varnish areas. Every read is checked against the bytes the file really has.
#pragma once

#include <string>
#include <vector>

#include "win/gdi.h"
#include "win/types.h"
#include "common/wide_string.h"

namespace cardprops {

inline constexpr LONG kPreviewSide = 100;
inline constexpr std::size_t kPreviewPixelBytes = kPreviewSide * kPreviewSide * 3;

// "qxcc.bmp": a 14-byte file header, a 40-byte information header and 100 x 100 pixels of 24 bits.
struct PreviewPicture {
  BITMAPINFOHEADER header{};
  std::vector<BYTE> pixels;  // blue, green, red; rows in the order the header says
};
// False, and nothing to draw, for a missing, short or malformed file.
bool ReadPreviewPicture(const card::WideString& path, PreviewPicture* picture);

enum class BitmapCheck { Unreadable, NotOneBit, OneBit };
// Whether the user's file is a bitmap of one bit per pixel, from its information header.
BitmapCheck CheckOneBitBitmap(const card::WideString& path);

// A one-bit bitmap as the varnish previews draw it: its header, the two colours forced to black (0) and
// white (1), and the rows right after the two colours, whatever the file says of its colour table.
struct OneBitPicture {
  std::vector<BYTE> info;  // BITMAPINFOHEADER and two RGBQUADs
  std::vector<BYTE> rows;
  LONG width = 0;
  LONG height = 0;  // rows, always positive
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
};
// False when the file cannot be read, is not one bit per pixel or holds fewer rows than its header says.
bool ReadOneBitPicture(const card::WideString& path, OneBitPicture* picture);

}  // namespace cardprops
