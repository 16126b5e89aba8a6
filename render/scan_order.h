// The order in which the printer receives a card image: 1024 lines of 640 dots, by orientation,
// rotation and format.
#pragma once

#include <cstddef>

#include "render/image_encoders.h"
#include "render/mono_conversion.h"
#include "win/types.h"

namespace render {

// Dot d of a line lies at base + d * step bytes from the first byte of a 24-bit surface.
struct LineWalk {
  std::ptrdiff_t base;
  std::ptrdiff_t step;
};
// Format 32 sends the lines of the other formats in the opposite order.
LineWalk ColorLineWalk(LONG delta, bool landscape, bool rotated, long format, int line);

// The 80 bytes of line k of a one-bit image, 1 = black, first dot in the most significant bit.
void MonoLine(const MonoSide& black, bool landscape, bool rotated, int line, BYTE* out);

// Landscape lines firstLine .. firstLine + 7 (firstLine a multiple of 8) at once, each as MonoLine gives it:
// the eight columns share their bytes, which are read once and turned by eight by eight bits.
void MonoLandscapeLines8(const MonoSide& black, bool rotated, int firstLine, BYTE (*out)[kMonoLineBytes]);

}  // namespace render
