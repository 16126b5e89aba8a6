// Reduction of a finished 24-bit side to the one-bit black panel.
#pragma once

#include "common/card_settings.h"
#include "win/types.h"

namespace render {

// A one-bit surface: top-down rows, leftmost dot in the most significant bit, set bit = white.
struct MonoSide {
  BYTE* bits;
  LONG delta;
  int width;
  int height;
};

// A 24-bit surface (blue, green, red) used as input and, by the diffusion, as working storage.
struct ColorPlane {
  BYTE* bits;
  LONG delta;
  int width;
  int height;
};

int Luma(const BYTE* dot);
int Darkness(const BYTE* dot);
// Monochrome curve; intensity and contrast are clamped to -100..100.
int MonoCurve(int v, int intensity, int contrast);

// Ordered threshold, indexed [column mod 8][row mod 8].
extern const BYTE kHalftoneThreshold[8][8];

void PackToBlack(const ColorPlane& color, const MonoSide& black);

#if defined(__SSE2__)
inline constexpr bool kVectorMono = true;
#else
inline constexpr bool kVectorMono = false;
#endif

// The lumas of count dots into out, each as Luma gives it; `vector` as for ConvertToMono.
void LumaRow(const BYTE* dots, int count, BYTE* out, bool vector = kVectorMono);

// Method 0 diffusion, 1 halftone, 2 barcode and 3 enhanced (both threshold); others convert nothing.
// The diffusion only reads the colour side; the threshold methods leave their result in it. `vector`
// picks the diffusion's walk in vector registers (SSE2) or the portable one; both give the same bits.
void ConvertToMono(const ColorPlane& color, const MonoSide& black, WORD method,
                   const card::ColorCorrection& settings, bool vector = kVectorMono);

// Shortens every black run of two or more dots along the card's long side by its last dot.
void ThinBarcode(const MonoSide& black, bool landscape);

}  // namespace render
