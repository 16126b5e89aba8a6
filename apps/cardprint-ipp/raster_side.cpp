/*
 * Gathers one page of raster rows into an RGB card side and can reduce it to pure black and white.
 * StartSide must accept the format first, since it sizes the buffer that WriteRow fills by row
 * number. DitherToBlack works in place and belongs after the last row, as dots written later would
 * stay undithered.
 */
#include "raster_side.h"

namespace cardipp {
namespace {

// 8 x 8 Bayer thresholds: even tones keep their look on the 300 dpi black panel.
constexpr std::uint8_t kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21}};

// WriteRow picks its row layout from the same pair of colour space and depth, so a depth let
// through here needs a branch there.
bool BitsFit(const RasterFormat& f) {
  switch (f.colours) {
    case RasterColours::Rgb: return f.bitsPerPixel == 24;
    case RasterColours::Gray: return f.bitsPerPixel == 8;
    case RasterColours::Black: return f.bitsPerPixel == 8 || f.bitsPerPixel == 1;
  }
  return false;
}

}  // namespace

bool StartSide(const RasterFormat& format, CardSide* side, std::string* error) {
  if (format.width == 0 || format.height == 0) {
    *error = "the page is empty";
    return false;
  }
  // Checked before the buffer is sized: at the limit it takes 4096 * 4096 * 3 bytes, about 50
  // million.
  if (format.width > kMaxSideDots || format.height > kMaxSideDots) {
    *error = "the page is " + std::to_string(format.width) + " x " + std::to_string(format.height) +
             " dots; a card side takes at most " + std::to_string(kMaxSideDots) + " on either side";
    return false;
  }
  if (!BitsFit(format)) {
    *error = "pages of " + std::to_string(format.bitsPerPixel) + " bits per dot in this colour space are not taken";
    return false;
  }
  side->width = static_cast<int>(format.width);
  side->height = static_cast<int>(format.height);
  // White, so rows that never arrive stay blank.
  side->rgb.assign(static_cast<std::size_t>(format.width) * format.height * 3, 255);
  side->rowsWritten = 0;
  return true;
}

void WriteRow(const RasterFormat& format, unsigned y, const std::uint8_t* row, CardSide* side) {
  if (y >= static_cast<unsigned>(side->height) || format.width != static_cast<unsigned>(side->width)) return;
  // Counts calls, not distinct rows: a row written twice counts twice.
  ++side->rowsWritten;
  std::uint8_t* to = side->rgb.data() + static_cast<std::size_t>(y) * format.width * 3;
  for (unsigned x = 0; x < format.width; ++x, to += 3) {
    std::uint8_t r = 255, g = 255, b = 255;
    switch (format.colours) {
      case RasterColours::Rgb:
        r = row[x * 3];
        g = row[x * 3 + 1];
        b = row[x * 3 + 2];
        break;
      case RasterColours::Gray: r = g = b = row[x]; break;
      case RasterColours::Black:
        // The leftmost dot is the high bit: dot 10 is tested in byte 1 with mask 0x20.
        if (format.bitsPerPixel == 1)
          r = g = b = (row[x / 8] & (0x80 >> (x % 8))) ? 0 : 255;
        else
          r = g = b = static_cast<std::uint8_t>(255 - row[x]);
        break;
    }
    to[0] = r;
    to[1] = g;
    to[2] = b;
  }
}

void DitherToBlack(CardSide* side) {
  for (int y = 0; y < side->height; ++y) {
    std::uint8_t* dot = side->rgb.data() + static_cast<std::size_t>(y) * side->width * 3;
    for (int x = 0; x < side->width; ++x, dot += 3) {
      // Rec. 601 lightness, in 0..255.
      const unsigned light = (dot[0] * 299u + dot[1] * 587u + dot[2] * 114u) / 1000u;
      // Spreads the cells' 0..63 over 2..254, so 0 is black and 255 white in every cell; a
      // lightness of 128 turns 32 of the 64 cells white.
      const unsigned threshold = kBayer[y % 8][x % 8] * 4u + 2u;
      const std::uint8_t v = light >= threshold ? 255 : 0;
      dot[0] = dot[1] = dot[2] = v;
    }
  }
}

}  // namespace cardipp
