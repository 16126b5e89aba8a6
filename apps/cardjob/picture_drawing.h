// A 24-bit RGB picture stretched onto a device context, as an application draws a photo.
#pragma once

#include <cstdint>
#include <vector>

#include "win/gdi.h"

namespace cardprint {

// The picture (top row first, 3 bytes a dot: red, green, blue) as a top-down 24-bit DIB: blue, green, red,
// rows padded to four bytes.
std::vector<BYTE> DibBits(int width, int height, const std::uint8_t* rgb);

// The header of such a DIB.
BITMAPINFO TopDownDibInfo(int width, int height);

// Stretches the picture into the box (x, y, width, height) of dc. false when nothing was drawn.
bool StretchPicture(HDC dc, int x, int y, int width, int height, int pictureWidth, int pictureHeight,
                    const std::uint8_t* rgb);

}  // namespace cardprint
