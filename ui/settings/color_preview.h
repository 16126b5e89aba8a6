// What the colour correction dialog shows and allows: the preview's curves, which sliders a ribbon and plan
// let the user move, and the adjusted preview picture.
#pragma once

#include <cstddef>

#include "common/card_settings.h"
#include "win/types.h"

namespace cardprops {

// The preview's intensity step: v + i x 256 / 100 (truncated), kept within 0..255.
int PreviewIntensity(int v, int intensity);

struct ColorSliders {
  bool black;   // black intensity and contrast
  bool colour;  // the red, green and blue ones
};
ColorSliders ColorSlidersEnabled(const card::CardSettings& s);

// Adjusts 24-bit pixels (blue, green, red) in place as the card would show them.
void AdjustPreviewPixels(BYTE* pixels, std::size_t count, const card::ColorCorrection& cc, WORD ribbonType);

}  // namespace cardprops
