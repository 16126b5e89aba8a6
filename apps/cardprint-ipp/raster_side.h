// One card side as it arrives from the IPP job: raster rows of any of the formats the printer takes,
// gathered into a 24-bit RGB picture, and the black-and-white form that prints on the black panel alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cardipp {

enum class RasterColours { Rgb, Gray, Black };  // Gray: 255 is white; Black: 255 (or bit 1) is black

struct RasterFormat {
  unsigned width = 0;
  unsigned height = 0;
  unsigned bitsPerPixel = 0;  // 24 for Rgb, 8 for Gray and Black, 1 for Black
  RasterColours colours = RasterColours::Rgb;
};

// Larger pages than this on either side are refused: a card side is 1024 dots long.
inline constexpr unsigned kMaxSideDots = 4096;

struct CardSide {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // top row first, 3 bytes a dot
  int rowsWritten = 0;            // a page that ends early is not a whole side
};

// Checks the page's format and makes a white side of its size. false with a reason when it cannot be printed.
bool StartSide(const RasterFormat& format, CardSide* side, std::string* error);
// Row y of the page, in the page's format; rows outside the page are ignored.
void WriteRow(const RasterFormat& format, unsigned y, const std::uint8_t* row, CardSide* side);
// Every dot becomes pure black or pure white (ordered dither of its lightness), so the driver takes the
// whole side to the black panel.
void DitherToBlack(CardSide* side);

}  // namespace cardipp
