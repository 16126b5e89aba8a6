// Dots of three bytes (blue, green, red) turned into planes in vector registers (SSE2).
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>

#include "win/types.h"

namespace render {

// The 32 dots in the 96 bytes from p, as three planes of two vectors: v[2c] and v[2c + 1] hold byte c of
// dots 0..15 and 16..31. Five rounds of interleaving the first 48 bytes with the last 48 move byte
// 3i + c to 32c + i (each round moves byte p of the 96 to 2p mod 95, and 32 x 3 = 96 is 1 mod 95).
inline void LoadPlanes32(const BYTE* p, __m128i (&v)[6]) {
#pragma GCC unroll 6
  for (int i = 0; i < 6; ++i) v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
#pragma GCC unroll 5
  for (int round = 0; round < 5; ++round) {
    const __m128i n[6] = {_mm_unpacklo_epi8(v[0], v[3]), _mm_unpackhi_epi8(v[0], v[3]), _mm_unpacklo_epi8(v[1], v[4]),
                          _mm_unpackhi_epi8(v[1], v[4]), _mm_unpacklo_epi8(v[2], v[5]), _mm_unpackhi_epi8(v[2], v[5])};
#pragma GCC unroll 6
    for (int i = 0; i < 6; ++i) v[i] = n[i];
  }
}

}  // namespace render
#endif
