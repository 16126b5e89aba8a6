// Dye panel values of one prepared dot (bytes blue, green, red), each 0..31.
#pragma once

#include "win/types.h"

namespace render {

inline int YellowValue(const BYTE* dot) { return 31 - (dot[0] >> 3); }
inline int MagentaValue(const BYTE* dot) { return 31 - (dot[1] >> 3); }
inline int CyanValue(const BYTE* dot) { return 31 - (dot[2] >> 3); }
inline int DyeBlackValue(const BYTE* dot) {
  return ((255 - dot[1]) * 59 + (255 - dot[0]) * 11 + (255 - dot[2]) * 30) / 800;
}

}  // namespace render
