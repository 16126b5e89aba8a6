// Dye panel values of one prepared dot (bytes blue, green, red), each 0..31.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "win/types.h"

namespace render {

// A dye's value from the one channel byte that gives it.
inline int DyeValue(BYTE channel) { return 31 - (channel >> 3); }
#if defined(__SSE2__)
// The same for sixteen channel bytes.
inline __m128i DyeValues16(__m128i bytes) {
  return _mm_sub_epi8(_mm_set1_epi8(31), _mm_and_si128(_mm_srli_epi16(bytes, 3), _mm_set1_epi8(0x1F)));
}
#endif
inline int YellowValue(const BYTE* dot) { return DyeValue(dot[0]); }
inline int MagentaValue(const BYTE* dot) { return DyeValue(dot[1]); }
inline int CyanValue(const BYTE* dot) { return DyeValue(dot[2]); }
inline int DyeBlackValue(const BYTE* dot) {
  return ((255 - dot[1]) * 59 + (255 - dot[0]) * 11 + (255 - dot[2]) * 30) / 800;
}

}  // namespace render
