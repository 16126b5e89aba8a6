/*
 * Walks each row in groups of eight dots, gathering the black ones as cleared bits of a mask that
 * is then ANDed into one byte of the black surface.
 */
#include "render/black_extraction.h"

namespace render {

void ExtractBlack(const Canvas& c) {
  for (int y = 0; y < c.height; ++y) {
    BYTE* dot = c.colorBits + static_cast<std::ptrdiff_t>(y) * c.colorDelta;
    BYTE* black = c.blackBits + static_cast<std::ptrdiff_t>(y) * c.blackDelta;
    BYTE kept[3] = {255, 255, 255};
    for (int xb = 0; xb < c.width / 8; ++xb) {
      BYTE mask = 0xFF;
      for (int bit = 0; bit < 8; ++bit, dot += 3) {
        if (dot[0] == 0 && dot[1] == 0 && dot[2] == 0) {
          dot[0] = kept[0];
          dot[1] = kept[1];
          dot[2] = kept[2];
          // The third dot of a group clears 0x20, turning 0xFF into 0xDF.
          mask &= static_cast<BYTE>(~(0x80 >> bit));
        } else {
          kept[0] = dot[0];
          kept[1] = dot[1];
          kept[2] = dot[2];
        }
      }
      black[xb] &= mask;
    }
  }
}

}  // namespace render
