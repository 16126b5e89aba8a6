// Dye panel values of one prepared dot (bytes blue, green, red), each 0..31.
#pragma once

#include "win/types.h"

namespace render {

// A dye's value from the one channel byte that gives it.
inline int DyeValue(BYTE channel) { return 31 - (channel >> 3); }
inline int YellowValue(const BYTE* dot) { return DyeValue(dot[0]); }
inline int MagentaValue(const BYTE* dot) { return DyeValue(dot[1]); }
inline int CyanValue(const BYTE* dot) { return DyeValue(dot[2]); }
inline int DyeBlackValue(const BYTE* dot) {
  return ((255 - dot[1]) * 59 + (255 - dot[0]) * 11 + (255 - dot[2]) * 30) / 800;
}

}  // namespace render
