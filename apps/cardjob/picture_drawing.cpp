/*
 * Draws an RGB picture through StretchDIBits: DibBits reorders and pads the dots, TopDownDibInfo
 * describes that layout, and the two must agree in row order, depth and padding.
 */
#include "picture_drawing.h"

namespace cardprint {

std::vector<BYTE> DibBits(int width, int height, const std::uint8_t* rgb) {
  // Rounds the row up to a multiple of four: 5 dots take 15 bytes, (15 + 3) & ~3 = 16, while 4
  // dots stay at 12. The padding stays zero.
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  std::vector<BYTE> bits(stride * height);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* from = rgb + static_cast<std::size_t>(y) * width * 3;
    BYTE* to = bits.data() + y * stride;
    for (int x = 0; x < width; ++x) {
      to[x * 3] = from[x * 3 + 2];
      to[x * 3 + 1] = from[x * 3 + 1];
      to[x * 3 + 2] = from[x * 3];
    }
  }
  return bits;
}

BITMAPINFO TopDownDibInfo(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

bool StretchPicture(HDC dc, int x, int y, int width, int height, int pictureWidth, int pictureHeight,
                    const std::uint8_t* rgb) {
  const std::vector<BYTE> bits = DibBits(pictureWidth, pictureHeight, rgb);
  const BITMAPINFO info = TopDownDibInfo(pictureWidth, pictureHeight);
  // When shrinking, surplus rows and columns are dropped, not blended.
  SetStretchBltMode(dc, COLORONCOLOR);
  return StretchDIBits(dc, x, y, width, height, 0, 0, pictureWidth, pictureHeight, bits.data(), &info,
                       DIB_RGB_COLORS, SRCCOPY) != 0;
}

}  // namespace cardprint
