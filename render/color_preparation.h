// Colour correction, sharpening with a 16-level random dither, and border dither of a 24-bit side.
#pragma once

#include <array>

#include "common/card_settings.h"
#include "render/random15.h"
#include "win/types.h"

namespace render {

inline constexpr int kSettingMin = -100;
inline constexpr int kSettingMax = 100;
// Adjustments arrive from stored records; anything outside the valid range is clamped so the curves
// never leave their domain.
int ClampSetting(int value);

// Correction curve of one byte; intensity and contrast are clamped to -100..100.
int ColorCurve(int v, int intensity, int contrast);
using CurveTable = std::array<BYTE, 256>;
CurveTable ColorCurveTable(int intensity, int contrast);

// Random reduction of 0..255 to one of 0, 16, ..., 240 (draws one random value).
int Quantize16(int v);

// Quantize16 with q = v / 17 and r = v % 17 already known.
inline int Quantize16Parts(int q16, int r) { return (NextRandom15() % 17 < r) ? q16 + 16 : q16; }

// A side in memory: top-down rows of blue, green, red.
struct ColorSide {
  BYTE* bits;
  LONG delta;
  int width;
  int height;
};

#if defined(__SSE2__)
inline constexpr bool kVectorSharpen = true;
#else
inline constexpr bool kVectorSharpen = false;
#endif

// Runs correction, sharpening and border dither in place; each byte is dithered as soon as it is
// sharpened. Returns false when the working rows could not be had; the side is then corrected but not
// quantised. The sharpening runs in vector registers (SSE2) or portably; in the vector form the dither
// also takes the byte shuffle (SSSE3) where shuffles is set and the processor has it. All forms give the
// same bytes, and the tests compare them.
bool PrepareColorSide(const ColorSide& side, const card::ColorCorrection& settings, bool vector = kVectorSharpen,
                      bool shuffles = true);
// Whether this processor runs the shuffled dither.
bool ShufflesAvailable();

}  // namespace render
