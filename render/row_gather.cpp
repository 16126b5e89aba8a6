#include "render/row_gather.h"

#include "render/byte_planes.h"
#include "render/color_separation.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace render {
namespace {

#if defined(__SSE2__)
// Byte i of sixteen becomes byte 15 - i: dwords turned, then the words in each, then the bytes in each.
inline __m128i Reversed(__m128i v) {
  v = _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
  v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
  return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}

// The row is walked from its lowest dot, 32 at a time; down the row, the 32 values go to the other end of
// the line, turned.
template <int kChannel>
void GatherRowSse2(const BYTE* first, int step, BYTE* line) {
  static_assert(kLineDots % 32 == 0);
  const bool up = step > 0;
  const BYTE* lowest = up ? first : first - (kLineDots - 1) * 3;
  for (int x = 0; x < kLineDots; x += 32) {
    __m128i v[6];
    LoadPlanes32(lowest + 3 * x, v);
    const __m128i low = DyeValues16(v[2 * kChannel]), high = DyeValues16(v[2 * kChannel + 1]);
    if (up) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(line + x), low);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(line + x + 16), high);
    } else {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(line + kLineDots - 32 - x), Reversed(high));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(line + kLineDots - 16 - x), Reversed(low));
    }
  }
}
#endif

}  // namespace

void GatherDyeRow(const BYTE* first, int step, int channel, BYTE* line, bool vector) {
#if defined(__SSE2__)
  if (vector) {
    switch (channel) {
      case 0: return GatherRowSse2<0>(first, step, line);
      case 1: return GatherRowSse2<1>(first, step, line);
      default: return GatherRowSse2<2>(first, step, line);
    }
  }
#else
  (void)vector;
#endif
  const BYTE* dot = first + channel;
  for (int d = 0; d < kLineDots; ++d, dot += step) line[d] = static_cast<BYTE>(DyeValue(*dot));
}

}  // namespace render
