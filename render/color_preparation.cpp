#include "render/color_preparation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "render/random15.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Where the compiler can build a function for SSSE3 on its own, the dither may use its byte shuffle when
// the processor has it.
#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CARD_SHUFFLE_DITHER 1
#include <tmmintrin.h>
// And the sharpening may run 32 bytes a step (AVX2), but not where the compiler leaves the stack of a
// Windows thread aligned for 16-byte vectors only and so cannot spill 32-byte ones safely.
#if !defined(_WIN32)
#define CARD_WIDE_SHARPEN 1
#include <immintrin.h>
#endif
#endif

namespace render {

int ClampSetting(int value) { return std::clamp(value, kSettingMin, kSettingMax); }

int ColorCurve(int v, int intensity, int contrast) {
  const int I = ClampSetting(intensity);
  const int C = ClampSetting(contrast);
  if (I == 0 && C == 0) return v;
  int u = v;
  if (I != 0) u = std::clamp(u + (255 * I) / 100, 0, 255);
  if (C == 0) return u;
  double e;
  if (C > 0) {
    e = (255 - (180 * C) / 100) / 255.0;
  } else {
    if (C == -100) return 0;
    e = 255.0 / (255 + (255 * C) / 100);
  }
  return static_cast<int>(255.0 * std::pow(u / 255.5, e));
}

CurveTable ColorCurveTable(int intensity, int contrast) {
  CurveTable table{};
  for (int v = 0; v < 256; ++v) table[v] = static_cast<BYTE>(ColorCurve(v, intensity, contrast));
  return table;
}

int Quantize16(int v) {
  const int q = v / 17;
  const int r = v % 17;
  const int R = NextRandom15();
  return (R % 17 < r) ? 16 * (q + 1) : 16 * q;
}

namespace {


using I16 = std::int16_t;

// The sharpening 12a - 2n - d, over a byte a, its edge neighbours n and its corner neighbours d, is 16a
// less the [1 2 1] by [1 2 1] sum of its neighbourhood. So each row keeps one [1 2 1] sum per column
// (above + 2 x current + below) and a byte needs only itself and three of those sums: it can be dithered
// in place the moment it is sharpened. The row above is needed as it was, so its original is kept in
// `previous`, which this pass moves on to the current row.
#if defined(CARD_WIDE_SHARPEN)
#define CARD_EXPANDED_TARGET __attribute__((target("avx512bw,avx512vl,avx512vbmi,avx512vbmi2,popcnt")))

// ColumnSums 64 bytes a step in the expanded form (AVX-512 BW); returns where the narrower walks go on.
CARD_EXPANDED_TARGET int ColumnSumsExpanded(BYTE* __restrict previous, const BYTE* __restrict current,
                                            const BYTE* __restrict below, I16* __restrict sums, int rowBytes) {
  int k = 0;
  for (; k + 64 <= rowBytes; k += 64) {
#pragma GCC unroll 2
    for (int h = k; h < k + 64; h += 32) {
      const __m256i middle = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(current + h));
      const __m512i m = _mm512_cvtepu8_epi16(middle);
      const __m512i above = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(previous + h)));
      const __m512i under = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(below + h)));
      const __m512i sum = _mm512_add_epi16(_mm512_add_epi16(above, m), _mm512_add_epi16(under, m));
      _mm512_storeu_si512(sums + h, sum);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(previous + h), middle);
    }
  }
  return k;
}

// ColumnSums 32 bytes a step (AVX2); returns where the narrower walks go on.
__attribute__((target("avx2"))) int ColumnSumsWide(BYTE* __restrict previous, const BYTE* __restrict current,
                                                  const BYTE* __restrict below, I16* __restrict sums, int rowBytes) {
  int k = 0;
  for (; k + 32 <= rowBytes; k += 32) {
#pragma GCC unroll 2
    for (int h = k; h < k + 32; h += 16) {
      const __m128i above = _mm_loadu_si128(reinterpret_cast<const __m128i*>(previous + h));
      const __m128i middle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(current + h));
      const __m256i m = _mm256_cvtepu8_epi16(middle);
      const __m256i sum = _mm256_add_epi16(_mm256_add_epi16(_mm256_cvtepu8_epi16(above), m),
                                           _mm256_add_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(below + h))), m));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + h), sum);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(previous + h), middle);
    }
  }
  return k;
}
#endif

void ColumnSums(BYTE* __restrict previous, const BYTE* __restrict current, const BYTE* __restrict below,
                I16* __restrict sums, int rowBytes, SharpenForm form) {
  int k = 0;
#if defined(CARD_WIDE_SHARPEN)
  if (form == SharpenForm::kExpanded) k = ColumnSumsExpanded(previous, current, below, sums, rowBytes);
  if (form >= SharpenForm::kWide) k += ColumnSumsWide(previous + k, current + k, below + k, sums + k, rowBytes - k);
#endif
#if defined(__SSE2__)
  if (form != SharpenForm::kPortable) {
    const __m128i zero = _mm_setzero_si128();
    for (; k + 16 <= rowBytes; k += 16) {
      const __m128i above = _mm_loadu_si128(reinterpret_cast<const __m128i*>(previous + k));
      const __m128i middle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(current + k));
      const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + k));
      // The halves are chosen by a flag, not by passing the intrinsic: an intrinsic taken by address is
      // not inlined in unoptimised builds and has no definition to link to.
      const auto sum = [&](bool high) {
        const auto widen = [&](__m128i v) { return high ? _mm_unpackhi_epi8(v, zero) : _mm_unpacklo_epi8(v, zero); };
        const __m128i m = widen(middle);
        return _mm_add_epi16(_mm_add_epi16(widen(above), widen(under)), _mm_add_epi16(m, m));
      };
      _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + k), sum(false));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + k + 8), sum(true));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(previous + k), middle);
    }
  }
#else
  (void)form;
#endif
  for (; k < rowBytes; ++k) {
    sums[k] = static_cast<I16>(previous[k] + 2 * current[k] + below[k]);
    previous[k] = current[k];
  }
}

#if defined(CARD_WIDE_SHARPEN)
// Which of 64 bytes from an offset hold channel c, for the offset's remainder f modulo 3: [f][c].
struct ChannelMasks {
  __mmask64 of[3][3];
};
constexpr ChannelMasks MakeChannelMasks() {
  ChannelMasks m{};
  for (int f = 0; f < 3; ++f)
    for (int i = 0; i < 64; ++i) m.of[f][(f + i) % 3] |= __mmask64{1} << i;
  return m;
}
inline constexpr ChannelMasks kChannelMasks = MakeChannelMasks();

// The curves of 64 bytes of one row from offset k: each 256-byte table is four vectors, looked up by two
// two-vector byte permutes (VBMI) and the index's top bit; the channels are then picked by position.
template <bool kLast>
CARD_EXPANDED_TARGET __attribute__((always_inline)) inline void CorrectSixtyFour(BYTE* row, int k, __mmask64 lanes,
                                                                                const __m512i (&tables)[3][4]) {
  const __m512i x = kLast ? _mm512_maskz_loadu_epi8(lanes, row + k) : _mm512_loadu_si512(row + k);
  const __mmask64 top = _mm512_movepi8_mask(x);
  __m512i curved[3];
#pragma GCC unroll 3
  for (int c = 0; c < 3; ++c)
    curved[c] = _mm512_mask_blend_epi8(top, _mm512_permutex2var_epi8(tables[c][0], x, tables[c][1]),
                                       _mm512_permutex2var_epi8(tables[c][2], x, tables[c][3]));
  const __mmask64(&masks)[3] = kChannelMasks.of[k % 3];
  const __m512i out = _mm512_mask_blend_epi8(masks[2], _mm512_mask_blend_epi8(masks[1], curved[0], curved[1]), curved[2]);
  if (kLast)
    _mm512_mask_storeu_epi8(row + k, lanes, out);
  else
    _mm512_storeu_si512(row + k, out);
}

CARD_EXPANDED_TARGET void CorrectRowExpanded(BYTE* row, int rowBytes, const CurveTable (&curves)[3]) {
  __m512i tables[3][4];
  for (int c = 0; c < 3; ++c)
    for (int q = 0; q < 4; ++q) tables[c][q] = _mm512_loadu_si512(curves[c].data() + 64 * q);
  int k = 0;
  for (; k + 64 <= rowBytes; k += 64) CorrectSixtyFour<false>(row, k, ~__mmask64{0}, tables);
  if (k < rowBytes) CorrectSixtyFour<true>(row, k, (__mmask64{1} << (rowBytes - k)) - 1, tables);
}
#endif

void CorrectColors(const ColorSide& side, const card::ColorCorrection& s, SharpenForm form) {
  if (s.redIntensity == 0 && s.greenIntensity == 0 && s.blueIntensity == 0 && s.redContrast == 0 &&
      s.greenContrast == 0 && s.blueContrast == 0)
    return;
  const CurveTable curves[3] = {ColorCurveTable(s.blueIntensity, s.blueContrast),
                                ColorCurveTable(s.greenIntensity, s.greenContrast),
                                ColorCurveTable(s.redIntensity, s.redContrast)};
  for (int y = 0; y < side.height; ++y) {
    BYTE* p = side.bits + static_cast<std::ptrdiff_t>(y) * side.delta;
#if defined(CARD_WIDE_SHARPEN)
    if (form == SharpenForm::kExpanded) {
      CorrectRowExpanded(p, side.width * 3, curves);
      continue;
    }
#else
    (void)form;
#endif
    for (int x = 0; x < side.width; ++x, p += 3) {
      p[0] = curves[0][p[0]];
      p[1] = curves[1][p[1]];
      p[2] = curves[2][p[2]];
    }
  }
}

// Bytes k from `from` up to `end` of one row, sharpened and dithered byte by byte: the values are taken
// strictly in order, one for every byte that draws. A byte is held against the next value, which is
// taken only if it draws: one that does not (0 or below, 255 or above: those give 0 and 240 outright)
// has remainder 0, so it keeps its level whatever the value. Returns the values taken, from `taken` on.
int SharpenDitherPortable(BYTE* row, const I16* sums, int from, int end, const std::uint8_t* mod17, int taken) {
  for (int k = from; k < end; ++k) {
    const int a = row[k];
    const int sharp = std::clamp((16 * a - sums[k - 3] - 2 * sums[k] - sums[k + 3] + 2) / 4, -50, 50);
    const int v = std::clamp(a + sharp, 0, 255);
    const int q = v / 17;
    row[k] = static_cast<BYTE>(16 * q + ((mod17[taken] < v - 17 * q) << 4));
    taken += (v != 0) & (v != 255);
  }
  return taken;
}

#if defined(__SSE2__)
// The sharpened values of eight bytes, in 16-bit lanes, from the bytes and the sums at them. The division
// by 4 truncates toward zero as the portable one does (a negative sum gets 3 added first).
inline __m128i SharpenEight(__m128i a, const I16* sums) {
  const auto load = [](const I16* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  const __m128i middle = load(sums);
  const __m128i neighbourhood = _mm_add_epi16(_mm_add_epi16(load(sums - 3), load(sums + 3)), _mm_add_epi16(middle, middle));
  // 16a less the sum, plus 2, lies within -4078 .. 4082.
  const __m128i x = _mm_add_epi16(_mm_sub_epi16(_mm_slli_epi16(a, 4), neighbourhood), _mm_set1_epi16(2));
  const __m128i quarter = _mm_srai_epi16(_mm_add_epi16(x, _mm_and_si128(_mm_srai_epi16(x, 15), _mm_set1_epi16(3))), 2);
  const __m128i sharp = _mm_max_epi16(_mm_min_epi16(quarter, _mm_set1_epi16(50)), _mm_set1_epi16(-50));
  return _mm_max_epi16(_mm_min_epi16(_mm_add_epi16(a, sharp), _mm_set1_epi16(255)), _mm_setzero_si128());
}

// What the dither needs of sixteen sharpened bytes v: the lower level 16 x (v / 17), the remainder that
// decides between it and the next level, and which of them draw (a bit each).
struct DitherParts {
  __m128i level;
  __m128i remainder;
  unsigned draws;
};

inline DitherParts SharpenSixteen(const BYTE* row, const I16* sums, int k) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k));
  const __m128i low = SharpenEight(_mm_unpacklo_epi8(bytes, zero), sums + k);
  const __m128i high = SharpenEight(_mm_unpackhi_epi8(bytes, zero), sums + k + 8);
  const __m128i inverse17 = _mm_set1_epi16(3856);
  const __m128i v = _mm_packus_epi16(low, high);
  const __m128i q = _mm_packus_epi16(_mm_mulhi_epu16(low, inverse17), _mm_mulhi_epu16(high, inverse17));  // v / 17
  // q is at most 15, so shifting the 16-bit lanes moves nothing from one byte into the next.
  const __m128i level = _mm_slli_epi16(q, 4);
  const __m128i still = _mm_or_si128(_mm_cmpeq_epi8(v, zero), _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xFF))));
  return {level, _mm_sub_epi8(_mm_sub_epi8(v, level), q), ~static_cast<unsigned>(_mm_movemask_epi8(still)) & 0xFFFFu};
}

// The chosen levels against sixteen values, one a byte: the next level up where the value is below the
// remainder. Both are at most 16, so the signed byte comparison holds.
inline void StoreChosen(BYTE* to, const DitherParts& p, __m128i values) {
  const __m128i up = _mm_and_si128(_mm_cmpgt_epi8(p.remainder, values), _mm_set1_epi8(16));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_add_epi8(p.level, up));
}

// Sixteen bytes a step over [k, end): where all of them draw (most of a picture) they take the next
// sixteen values as they stand, where none does their levels, elsewhere byte by byte. Returns where it
// stopped and moves taken on by the draws.
int SharpenDitherSse2(BYTE* row, const I16* sums, int k, int end, const std::uint8_t* mod17, int* taken) {
  int t = *taken;
  for (; k + 16 <= end; k += 16) {
    const DitherParts p = SharpenSixteen(row, sums, k);
    if (p.draws == 0xFFFFu) {
      StoreChosen(row + k, p, _mm_loadu_si128(reinterpret_cast<const __m128i*>(mod17 + t)));
      t += 16;
    } else if (p.draws == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + k), p.level);
    } else {
      alignas(16) BYTE level[16], remainder[16];
      _mm_store_si128(reinterpret_cast<__m128i*>(level), p.level);
      _mm_store_si128(reinterpret_cast<__m128i*>(remainder), p.remainder);
      for (int b = 0; b < 16; ++b) {
        row[k + b] = static_cast<BYTE>(level[b] + ((mod17[t] < remainder[b]) << 4));
        t += (p.draws >> b) & 1;
      }
    }
  }
  *taken = t;
  return k;
}
#endif

#if defined(CARD_SHUFFLE_DITHER)
// For each pattern of eight draw bits: where each byte's value lies among the next eight values (the
// number of bytes before it that draw), and how many it takes.
struct DrawShuffles {
  BYTE index[256][8];
  BYTE count[256];
};
constexpr DrawShuffles MakeDrawShuffles() {
  DrawShuffles t{};
  for (int bits = 0; bits < 256; ++bits) {
    int before = 0;
    for (int b = 0; b < 8; ++b) {
      t.index[bits][b] = static_cast<BYTE>(before);
      before += (bits >> b) & 1;
    }
    t.count[bits] = static_cast<BYTE>(before);
  }
  return t;
}
inline constexpr DrawShuffles kDrawShuffles = MakeDrawShuffles();

// SharpenDitherSse2 with any mix of bytes that draw taken at once: each half's draw bits pick the
// shuffle that spreads the next values over the bytes that take them (a byte that does not draw gets
// one too, which its remainder 0 ignores).
__attribute__((target("ssse3"))) int SharpenDitherShuffled(BYTE* row, const I16* sums, int k, int end,
                                                          const std::uint8_t* mod17, int* taken) {
  int t = *taken;
  for (; k + 16 <= end; k += 16) {
    const DitherParts p = SharpenSixteen(row, sums, k);
    const unsigned low = p.draws & 0xFFu, high = p.draws >> 8;
    const __m128i first = _mm_shuffle_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mod17 + t)),
                                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kDrawShuffles.index[low])));
    t += kDrawShuffles.count[low];
    const __m128i second = _mm_shuffle_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mod17 + t)),
                                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kDrawShuffles.index[high])));
    t += kDrawShuffles.count[high];
    StoreChosen(row + k, p, _mm_unpacklo_epi64(first, second));
  }
  *taken = t;
  return k;
}
#endif

#if defined(CARD_WIDE_SHARPEN)
// SharpenDitherShuffled with 32 bytes a step: the sharpening of sixteen bytes to a vector, the dither by
// the same shuffles, eight bytes each. (No lambdas: they would not take the function's instruction set.)
__attribute__((target("avx2"))) int SharpenDitherWide(BYTE* row, const I16* sums, int k, int end,
                                                     const std::uint8_t* mod17, int* taken) {
  const __m256i zero = _mm256_setzero_si256(), two = _mm256_set1_epi16(2), three = _mm256_set1_epi16(3);
  const __m256i fifty = _mm256_set1_epi16(50), minusFifty = _mm256_set1_epi16(-50), top = _mm256_set1_epi16(255);
  const __m256i inverse17 = _mm256_set1_epi16(3856), full = _mm256_set1_epi8(static_cast<char>(0xFF));
  const __m256i sixteen = _mm256_set1_epi8(16);
  int t = *taken;
  for (; k + 32 <= end; k += 32) {
    __m256i value[2], quotient[2];
#pragma GCC unroll 2
    for (int h = 0; h < 2; ++h) {
      const __m256i a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k + 16 * h)));
      const I16* s = sums + k + 16 * h;
      const __m256i middle = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
      const __m256i sides = _mm256_add_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s - 3)),
                                             _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 3)));
      const __m256i neighbourhood = _mm256_add_epi16(sides, _mm256_add_epi16(middle, middle));
      const __m256i x = _mm256_add_epi16(_mm256_sub_epi16(_mm256_slli_epi16(a, 4), neighbourhood), two);
      const __m256i quarter = _mm256_srai_epi16(_mm256_add_epi16(x, _mm256_and_si256(_mm256_srai_epi16(x, 15), three)), 2);
      const __m256i sharp = _mm256_max_epi16(_mm256_min_epi16(quarter, fifty), minusFifty);
      value[h] = _mm256_max_epi16(_mm256_min_epi16(_mm256_add_epi16(a, sharp), top), zero);
      quotient[h] = _mm256_mulhi_epu16(value[h], inverse17);  // v / 17
    }
    // The packs work within each half of a vector; one permute of the quarters puts the bytes in order.
    const __m256i v = _mm256_permute4x64_epi64(_mm256_packus_epi16(value[0], value[1]), 0xD8);
    const __m256i q = _mm256_permute4x64_epi64(_mm256_packus_epi16(quotient[0], quotient[1]), 0xD8);
    const __m256i level = _mm256_slli_epi16(q, 4);
    const __m256i remainder = _mm256_sub_epi8(_mm256_sub_epi8(v, level), q);
    const __m256i still = _mm256_or_si256(_mm256_cmpeq_epi8(v, zero), _mm256_cmpeq_epi8(v, full));
    const unsigned draws = ~static_cast<unsigned>(_mm256_movemask_epi8(still));
    __m128i part[4];
#pragma GCC unroll 4
    for (int g = 0; g < 4; ++g) {
      const unsigned bits = (draws >> (8 * g)) & 0xFFu;
      part[g] = _mm_shuffle_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mod17 + t)),
                                 _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kDrawShuffles.index[bits])));
      t += kDrawShuffles.count[bits];
    }
    const __m256i values = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi64(part[0], part[1])),
                                                   _mm_unpacklo_epi64(part[2], part[3]), 1);
    const __m256i up = _mm256_and_si256(_mm256_cmpgt_epi8(remainder, values), sixteen);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + k), _mm256_add_epi8(level, up));
  }
  *taken = t;
  return k;
}
#endif

#if defined(CARD_WIDE_SHARPEN)
// SharpenDitherWide with 64 bytes a step (AVX-512 BW and VL): sixteen-bit lanes 32 to a vector, the bytes that
// draw a mask, and the next values spread over them by one expanding load (VBMI2), the others getting 0.
// The last step (kLast) covers only the lanes given, its loads and its store masked to them; masked
// stores are slow on some processors, so the whole steps do without.
// (No lambdas: they would not take the function's instruction set.)
template <bool kLast>
CARD_EXPANDED_TARGET __attribute__((always_inline)) inline __m512i LoadSums(__mmask32 words, const I16* p) {
  return kLast ? _mm512_maskz_loadu_epi16(words, p) : _mm512_loadu_si512(p);
}

template <bool kLast>
CARD_EXPANDED_TARGET __attribute__((always_inline)) inline __m256i LoadBytes(__mmask32 bytes, const BYTE* p) {
  return kLast ? _mm256_maskz_loadu_epi8(bytes, p) : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

template <bool kLast>
CARD_EXPANDED_TARGET __attribute__((always_inline)) inline void ExpandedStep(BYTE* row, const I16* sums, int k,
                                                                            __mmask64 lanes, const std::uint8_t* mod17,
                                                                            int& t) {
  const __m512i zero = _mm512_setzero_si512();
  __m512i value[2], quotient[2];
#pragma GCC unroll 2
  for (int h = 0; h < 2; ++h) {
    const auto words = static_cast<__mmask32>(lanes >> (32 * h));
    const I16* s = sums + k + 32 * h;
    const __m512i a = _mm512_cvtepu8_epi16(LoadBytes<kLast>(words, row + k + 32 * h));
    const __m512i middle = LoadSums<kLast>(words, s);
    const __m512i neighbourhood =
        _mm512_add_epi16(_mm512_add_epi16(LoadSums<kLast>(words, s - 3), LoadSums<kLast>(words, s + 3)), _mm512_add_epi16(middle, middle));
    const __m512i x = _mm512_add_epi16(_mm512_sub_epi16(_mm512_slli_epi16(a, 4), neighbourhood), _mm512_set1_epi16(2));
    const __m512i quarter =
        _mm512_srai_epi16(_mm512_add_epi16(x, _mm512_and_si512(_mm512_srai_epi16(x, 15), _mm512_set1_epi16(3))), 2);
    const __m512i sharp = _mm512_max_epi16(_mm512_min_epi16(quarter, _mm512_set1_epi16(50)), _mm512_set1_epi16(-50));
    value[h] = _mm512_max_epi16(_mm512_min_epi16(_mm512_add_epi16(a, sharp), _mm512_set1_epi16(255)), zero);
    quotient[h] = _mm512_mulhi_epu16(value[h], _mm512_set1_epi16(3856));  // v / 17
  }
  // The packs work within each quarter of a vector; the permute puts the eight-byte pieces back in order.
  const __m512i order = _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7);
  const __m512i v = _mm512_maskz_permutexvar_epi64(0xFF, order, _mm512_packus_epi16(value[0], value[1]));
  const __m512i q = _mm512_maskz_permutexvar_epi64(0xFF, order, _mm512_packus_epi16(quotient[0], quotient[1]));
  const __m512i level = _mm512_slli_epi16(q, 4);
  const __m512i remainder = _mm512_sub_epi8(_mm512_sub_epi8(v, level), q);
  const __mmask64 draws =
      _mm512_mask_cmpneq_epu8_mask(_mm512_mask_cmpneq_epu8_mask(lanes, v, zero), v, _mm512_set1_epi8(static_cast<char>(0xFF)));
  const __m512i values = _mm512_maskz_expandloadu_epi8(draws, mod17 + t);
  t += static_cast<int>(__builtin_popcountll(draws));
  const __m512i chosen = _mm512_mask_add_epi8(level, _mm512_cmpgt_epu8_mask(remainder, values), level, _mm512_set1_epi8(16));
  if (kLast)
    _mm512_mask_storeu_epi8(row + k, lanes, chosen);
  else
    _mm512_storeu_si512(row + k, chosen);
}

// Walks all of [k, end); returns end.
CARD_EXPANDED_TARGET int SharpenDitherExpanded(BYTE* row, const I16* sums, int k, int end, const std::uint8_t* mod17,
                                               int* taken) {
  int t = *taken;
  for (; k + 64 <= end; k += 64) ExpandedStep<false>(row, sums, k, ~__mmask64{0}, mod17, t);
  if (k < end) ExpandedStep<true>(row, sums, k, (__mmask64{1} << (end - k)) - 1, mod17, t);
  *taken = t;
  return end;
}
#endif

// The random values are worked out a batch ahead; a row is taken in pieces that fit one.
inline constexpr int kRandomPiece = RandomStream::kBatch / 2;

// One row between the first and the last dot, from its column sums.
void SharpenDitherRow(BYTE* row, const I16* sums, int rowBytes, SharpenForm form) {
  for (int begin = 3; begin < rowBytes - 3; begin += kRandomPiece) {
    const int end = std::min(rowBytes - 3, begin + kRandomPiece);
    RandomCursor random;
    // Every value read lies before end - begin, within what is reserved.
    random.Reserve(end - begin);
    const std::uint8_t* mod17 = random.Mod17();
    int taken = 0;
    // Each form walks what it can in whole steps and leaves the rest to the one below it.
    int k = begin;
#if defined(CARD_WIDE_SHARPEN)
    if (form == SharpenForm::kExpanded) k = SharpenDitherExpanded(row, sums, k, end, mod17, &taken);
    if (form >= SharpenForm::kWide) k = SharpenDitherWide(row, sums, k, end, mod17, &taken);
#endif
#if defined(CARD_SHUFFLE_DITHER)
    if (form >= SharpenForm::kShuffled) k = SharpenDitherShuffled(row, sums, k, end, mod17, &taken);
#endif
#if defined(__SSE2__)
    if (form >= SharpenForm::kVector) k = SharpenDitherSse2(row, sums, k, end, mod17, &taken);
#else
    (void)form;
#endif
    random.Advance(SharpenDitherPortable(row, sums, k, end, mod17, taken));
  }
}

void Sharpen(const ColorSide& side, BYTE* previous, I16* sums, SharpenForm form) {
  const int rowBytes = side.width * 3;
  if (side.height < 3 || side.width < 3) return;
  const auto row = [&side](int y) { return side.bits + static_cast<std::ptrdiff_t>(y) * side.delta; };
  std::memcpy(previous, row(0), static_cast<std::size_t>(rowBytes));
  for (int y = 1; y < side.height - 1; ++y) {
    ColumnSums(previous, row(y), row(y + 1), sums, rowBytes, form);
    SharpenDitherRow(row(y), sums, rowBytes, form);
  }
}

// Quantize16 of n bytes, one value drawn for each in turn (a border byte draws even when it is 0 or
// 255); n is at most kRandomPiece.
void QuantizeBytes(BYTE* p, int n) {
  RandomCursor random;
  random.Reserve(n);
  const std::uint8_t* mod17 = random.Mod17();
  for (int i = 0; i < n; ++i) {
    const int q = (p[i] * 3856) >> 16;  // p[i] / 17
    p[i] = static_cast<BYTE>(16 * q + ((mod17[i] < p[i] - 17 * q) << 4));
  }
  random.Advance(n);
}

// Border dots have no full neighbourhood: they are only dithered. Row by row, the first and then the
// last column; then the first and the last row between them.
void DitherBorder(const ColorSide& side) {
  const int w = side.width;
  const int h = side.height;
  for (int y = 0; y < h; ++y) {
    BYTE* row = side.bits + static_cast<std::ptrdiff_t>(y) * side.delta;
    QuantizeBytes(row, 3);
    if (w > 1) QuantizeBytes(row + (w - 1) * 3, 3);
  }
  auto ditherRow = [&](int y) {
    BYTE* row = side.bits + static_cast<std::ptrdiff_t>(y) * side.delta;
    for (int from = 3; from < (w - 1) * 3; from += kRandomPiece)
      QuantizeBytes(row + from, std::min(kRandomPiece, (w - 1) * 3 - from));
  };
  if (h > 0) ditherRow(0);
  if (h > 1) ditherRow(h - 1);
}

}  // namespace

bool SharpenFormAvailable(SharpenForm form) {
  switch (form) {
    case SharpenForm::kPortable:
      return true;
    case SharpenForm::kVector:
      return kVectorSharpen;
    case SharpenForm::kShuffled:
#if defined(CARD_SHUFFLE_DITHER)
      return __builtin_cpu_supports("ssse3");
#else
      return false;
#endif
    case SharpenForm::kWide:
#if defined(CARD_WIDE_SHARPEN)
      return __builtin_cpu_supports("avx2");
#else
      return false;
#endif
    case SharpenForm::kExpanded:
#if defined(CARD_WIDE_SHARPEN)
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
             __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("popcnt");
#else
      return false;
#endif
  }
  return false;
}

SharpenForm BestSharpenForm() {
  static const SharpenForm best = [] {
    SharpenForm form = SharpenForm::kExpanded;
    while (!SharpenFormAvailable(form)) form = static_cast<SharpenForm>(static_cast<int>(form) - 1);
    return form;
  }();
  return best;
}

bool PrepareColorSide(const ColorSide& side, const card::ColorCorrection& settings, SharpenForm form) {
  while (!SharpenFormAvailable(form)) form = static_cast<SharpenForm>(static_cast<int>(form) - 1);
  CorrectColors(side, settings, form);
  // The original of the row above and the column sums of the current row.
  const std::size_t rowBytes = static_cast<std::size_t>(side.width) * 3;
  std::unique_ptr<BYTE[]> previous(new (std::nothrow) BYTE[rowBytes]);
  std::unique_ptr<I16[]> sums(new (std::nothrow) I16[rowBytes]);
  if (!previous || !sums) return false;
  Sharpen(side, previous.get(), sums.get(), form);
  DitherBorder(side);
  return true;
}

}  // namespace render
