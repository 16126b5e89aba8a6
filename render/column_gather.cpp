#include "render/column_gather.h"

#include "render/byte_planes.h"
#include "render/color_separation.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace render {
namespace {

void GatherPortable(const BYTE* first, std::ptrdiff_t step, int next, int channel, BYTE (*lines)[kLineDots]) {
  const auto dye = [channel](const BYTE* dot) { return static_cast<BYTE>(DyeValue(dot[channel])); };
  if (next > 0)
    GatherColumns<3>(first, step, dye, lines);
  else
    GatherColumns<-3>(first, step, dye, lines);
}

#if defined(__SSE2__)
// Sixteen vectors of sixteen bytes turned: byte b of vector r becomes byte r of vector b. Four rounds of
// interleaving vector i with vector i + 8 move byte p of the 256 to 2p mod 255 each, so 16r + b to
// 256r + 16b, which is r + 16b mod 255.
inline void Turn16(__m128i (&v)[16]) {
#pragma GCC unroll 4
  for (int round = 0; round < 4; ++round) {
    __m128i n[16];
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
      n[2 * i] = _mm_unpacklo_epi8(v[i], v[i + 8]);
      n[2 * i + 1] = _mm_unpackhi_epi8(v[i], v[i + 8]);
    }
#pragma GCC unroll 16
    for (int i = 0; i < 16; ++i) v[i] = n[i];
  }
}

// The dye values of one channel of the 32 dots in the 96 bytes from p, as two vectors of sixteen.
template <int kChannel>
inline void ChannelOf32(const BYTE* p, __m128i* low, __m128i* high) {
  __m128i v[6];
  LoadPlanes32(p, v);
  *low = DyeValues16(v[2 * kChannel]);
  *high = DyeValues16(v[2 * kChannel + 1]);
}

// The 32 columns lie in 96 bytes from the lowest one's; vector place i is the column 3i bytes on, line i
// when the lines go up the row (next 3) and line 31 - i when they go down it.
template <int kChannel>
void GatherSse2(const BYTE* first, std::ptrdiff_t step, int next, BYTE (*lines)[kLineDots]) {
  static_assert(kColumnGroup == 32 && kLineDots % 16 == 0);
  const BYTE* lowest = next > 0 ? first : first + (kColumnGroup - 1) * next;
  const auto line = [next](int i) { return next > 0 ? i : kColumnGroup - 1 - i; };
  for (int d0 = 0; d0 < kLineDots; d0 += 16) {
    __m128i low[16], high[16];
    for (int r = 0; r < 16; ++r) ChannelOf32<kChannel>(lowest + (d0 + r) * step, &low[r], &high[r]);
    Turn16(low);
    Turn16(high);
    for (int i = 0; i < 16; ++i) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(lines[line(i)] + d0), low[i]);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(lines[line(16 + i)] + d0), high[i]);
    }
  }
}
#endif

}  // namespace

void GatherDyeColumns(const BYTE* first, std::ptrdiff_t step, int next, int channel, BYTE (*lines)[kLineDots],
                      bool vector) {
#if defined(__SSE2__)
  if (vector) {
    switch (channel) {
      case 0: return GatherSse2<0>(first, step, next, lines);
      case 1: return GatherSse2<1>(first, step, next, lines);
      default: return GatherSse2<2>(first, step, next, lines);
    }
  }
#else
  (void)vector;
#endif
  GatherPortable(first, step, next, channel, lines);
}

}  // namespace render
