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

// The ways the sharpening with its dither runs: portable, in vector registers (SSE2), with the byte
// shuffle for the dither (SSSE3), 32 bytes a step (AVX2) and 64 bytes a step with an expanding load for
// the dither (AVX-512 BW, VL, VBMI and VBMI2; the colour correction takes that one too). All give the
// same bytes, and the tests compare them.
enum class SharpenForm { kPortable, kVector, kShuffled, kWide, kExpanded };
// Whether this build and processor run the form; the portable one runs everywhere.
bool SharpenFormAvailable(SharpenForm form);
// The fastest form that runs here.
SharpenForm BestSharpenForm();

// Runs correction, sharpening and border dither in place; each byte is dithered as soon as it is
// sharpened. A form that does not run here gives way to the next one below it. Returns false when the
// working rows could not be had; the side is then corrected but not quantised.
bool PrepareColorSide(const ColorSide& side, const card::ColorCorrection& settings,
                      SharpenForm form = BestSharpenForm());

}  // namespace render
