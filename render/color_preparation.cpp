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

void CorrectColors(const ColorSide& side, const card::ColorCorrection& s) {
  if (s.redIntensity == 0 && s.greenIntensity == 0 && s.blueIntensity == 0 && s.redContrast == 0 &&
      s.greenContrast == 0 && s.blueContrast == 0)
    return;
  const CurveTable curves[3] = {ColorCurveTable(s.blueIntensity, s.blueContrast),
                                ColorCurveTable(s.greenIntensity, s.greenContrast),
                                ColorCurveTable(s.redIntensity, s.redContrast)};
  for (int y = 0; y < side.height; ++y) {
    BYTE* p = side.bits + static_cast<std::ptrdiff_t>(y) * side.delta;
    for (int x = 0; x < side.width; ++x, p += 3) {
      p[0] = curves[0][p[0]];
      p[1] = curves[1][p[1]];
      p[2] = curves[2][p[2]];
    }
  }
}

// What the dither needs of one sharpened byte v: the lower level 16 x (v / 17), the remainder that
// decides between it and the next level, and whether a random value is drawn at all (not when v is 0
// or below, 255 or above: those give 0 and 240 outright).
struct DitherRowParts {
  BYTE* level;
  BYTE* remainder;
  BYTE* draws;
  std::int16_t* vertical;  // sums used by the sharpening
};

#if defined(__SSE2__)
// SharpenRow's steps, eight bytes to a vector of 16-bit lanes, two vectors a step; the division by 4 truncates toward
// zero as the portable one does (a negative sum gets 3 added first). Returns where the portable walk goes on.
int SharpenRowSse2(const BYTE* __restrict current, const DitherRowParts& out, int rowBytes) {
  const __m128i zero = _mm_setzero_si128();
  const auto bytes = [&zero](const BYTE* p) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
  };
  const auto words = [](const std::int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  const __m128i two = _mm_set1_epi16(2), three = _mm_set1_epi16(3), fifty = _mm_set1_epi16(50);
  const __m128i minusFifty = _mm_set1_epi16(-50), top = _mm_set1_epi16(255), inverse17 = _mm_set1_epi16(3856);
  const std::int16_t* vertical = out.vertical;
  // The sharpened byte v and v / 17 of eight bytes; the rest is worked out on sixteen bytes at once.
  const auto eight = [&](int k, __m128i* value, __m128i* quotient) {
    const __m128i a = bytes(current + k);
    const __m128i n = _mm_add_epi16(words(vertical + k), _mm_add_epi16(bytes(current + k - 3), bytes(current + k + 3)));
    const __m128i d = _mm_add_epi16(words(vertical + k - 3), words(vertical + k + 3));
    // 12a - 2n - d + 2 lies within -3058 .. 3062.
    const __m128i a12 = _mm_add_epi16(_mm_slli_epi16(a, 3), _mm_slli_epi16(a, 2));
    const __m128i x = _mm_add_epi16(_mm_sub_epi16(_mm_sub_epi16(a12, _mm_slli_epi16(n, 1)), d), two);
    const __m128i quarter = _mm_srai_epi16(_mm_add_epi16(x, _mm_and_si128(_mm_srai_epi16(x, 15), three)), 2);
    const __m128i sharp = _mm_max_epi16(_mm_min_epi16(quarter, fifty), minusFifty);
    const __m128i v = _mm_max_epi16(_mm_min_epi16(_mm_add_epi16(a, sharp), top), zero);
    *value = v;
    *quotient = _mm_mulhi_epu16(v, inverse17);  // v / 17
  };
  const __m128i ones = _mm_set1_epi8(1), full = _mm_set1_epi8(static_cast<char>(0xFF));
  int k = 3;
  for (; k + 16 <= rowBytes - 3; k += 16) {
    __m128i value[2], quotient[2];
    eight(k, &value[0], &quotient[0]);
    eight(k + 8, &value[1], &quotient[1]);
    const __m128i v = _mm_packus_epi16(value[0], value[1]);
    const __m128i q = _mm_packus_epi16(quotient[0], quotient[1]);
    // q is at most 15, so shifting the 16-bit lanes moves nothing from one byte into the next.
    const __m128i level = _mm_slli_epi16(q, 4);
    const __m128i remainder = _mm_sub_epi8(_mm_sub_epi8(v, level), q);
    const __m128i draws = _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi8(v, zero), _mm_cmpeq_epi8(v, full)), ones);
    const auto store = [k](BYTE* to, __m128i bytes16) { _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k), bytes16); };
    store(out.level, level);
    store(out.remainder, remainder);
    store(out.draws, draws);
  }
  return k;
}
#endif

// Every dot is computed from the corrected values, so the row above and the current row are kept
// as they were; the row below has not been changed yet. This part draws nothing, so it is written for
// the compiler to vectorise: 16-bit arithmetic (every step fits), no tables, no branches.
void SharpenRow(const BYTE* __restrict above, const BYTE* __restrict current, const BYTE* __restrict below,
                const DitherRowParts& out, int rowBytes, bool vector) {
  using I16 = std::int16_t;
  BYTE* __restrict level = out.level;
  BYTE* __restrict remainder = out.remainder;
  BYTE* __restrict draws = out.draws;
  // Above plus below, once per byte: it is the edge pair of this byte and half the corners of both
  // neighbours.
  I16* __restrict vertical = out.vertical;
  for (int k = 0; k < rowBytes; ++k) vertical[k] = static_cast<I16>(above[k] + below[k]);
  int from = 3;
#if defined(__SSE2__)
  if (vector) from = SharpenRowSse2(current, out, rowBytes);
#else
  (void)vector;
#endif
  for (int k = from; k < rowBytes - 3; ++k) {
    const I16 a = current[k];
    const I16 n = static_cast<I16>(vertical[k] + current[k - 3] + current[k + 3]);
    const I16 d = static_cast<I16>(vertical[k - 3] + vertical[k + 3]);
    const I16 s = std::clamp<I16>(static_cast<I16>(static_cast<I16>(12 * a - 2 * n - d + 2) / 4), -50, 50);
    // Clamped to 0..255 the level and remainder of 0 and 255 come out right as well (0 and 240,
    // remainder 0); only the draw has to be left out for them.
    const std::uint16_t v = static_cast<std::uint16_t>(std::clamp<I16>(static_cast<I16>(a + s), 0, 255));
    const std::uint16_t q = static_cast<std::uint16_t>((static_cast<std::uint32_t>(v) * 3856u) >> 16);  // v / 17
    level[k] = static_cast<BYTE>(16 * q);
    remainder[k] = static_cast<BYTE>(v - 17 * q);
    draws[k] = static_cast<BYTE>((v != 0) & (v != 255));
  }
}


inline std::uint64_t Load8(const BYTE* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// Eight bytes that all draw, against the next eight values: the next level up where the value is below
// the remainder. Both are at most 16, so the vector form's signed byte comparison holds.
inline void ChooseEight(BYTE* __restrict row, const BYTE* __restrict level, const BYTE* __restrict remainder,
                        const std::uint8_t* __restrict values, bool vector) {
#if defined(__SSE2__)
  if (vector) {
    const auto load = [](const BYTE* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); };
    const __m128i up = _mm_and_si128(_mm_cmpgt_epi8(load(remainder), load(values)), _mm_set1_epi8(16));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(row), _mm_add_epi8(load(level), up));
    return;
  }
#endif
  for (int t = 0; t < 8; ++t) row[t] = static_cast<BYTE>(level[t] + ((values[t] < remainder[t]) << 4));
}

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

// Sixteen bytes a step, whatever mix of bytes that draw they hold: each half's draw bits pick the
// shuffle that spreads the next values over the bytes that take them (a byte that does not draw gets
// one too, which its remainder 0 ignores). Walks [k, end) in whole steps; returns where it stopped and
// moves taken on by the draws.
__attribute__((target("ssse3"))) int DitherShuffled(BYTE* __restrict row, const DitherRowParts& parts,
                                                   const std::uint8_t* __restrict mod17, int k, int end, int* taken) {
  const auto load8 = [](const BYTE* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); };
  const __m128i zero = _mm_setzero_si128(), sixteen = _mm_set1_epi8(16);
  int t = *taken;
  for (; k + 16 <= end; k += 16) {
    const __m128i draws = _mm_loadu_si128(reinterpret_cast<const __m128i*>(parts.draws + k));
    const unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_sub_epi8(zero, draws)));
    const unsigned low = bits & 0xFFu, high = bits >> 8;
    const __m128i first = _mm_shuffle_epi8(load8(mod17 + t), load8(kDrawShuffles.index[low]));
    t += kDrawShuffles.count[low];
    const __m128i second = _mm_shuffle_epi8(load8(mod17 + t), load8(kDrawShuffles.index[high]));
    t += kDrawShuffles.count[high];
    const __m128i values = _mm_unpacklo_epi64(first, second);
    const __m128i remainder = _mm_loadu_si128(reinterpret_cast<const __m128i*>(parts.remainder + k));
    const __m128i up = _mm_and_si128(_mm_cmpgt_epi8(remainder, values), sixteen);
    const __m128i level = _mm_loadu_si128(reinterpret_cast<const __m128i*>(parts.level + k));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + k), _mm_add_epi8(level, up));
  }
  *taken = t;
  return k;
}
#endif

// The draws are taken strictly in order, one for every byte that draws: each byte is held against the
// next value, which is taken only if the byte draws (a byte that does not has remainder 0, so it keeps
// its level whatever the value). Where eight bytes in a row all draw (most of a picture) they are held
// against the next eight values as they stand, a loop the compiler vectorises; elsewhere byte by byte.
void DitherRow(BYTE* __restrict row, const DitherRowParts& parts, int from, int to, bool vector, bool shuffles) {
  constexpr std::uint64_t kAllDraw = 0x0101010101010101ull;
  const BYTE* __restrict level = parts.level;
  const BYTE* __restrict remainder = parts.remainder;
  const BYTE* __restrict draws = parts.draws;
  // The random values are worked out a batch ahead; a row is taken in pieces that fit one, with the
  // value after the last draw within it too.
  constexpr int kPiece = RandomStream::kBatch / 2;
  for (int begin = from; begin < to; begin += kPiece) {
    const int end = std::min(to, begin + kPiece);
    RandomCursor random;
    random.Reserve(end - begin + 1);
    const std::uint8_t* __restrict mod17 = random.Mod17();
    const auto choose = [&](int k, std::uint8_t value) {
      row[k] = static_cast<BYTE>(level[k] + ((value < remainder[k]) << 4));
    };
    int taken = 0;
    int k = begin;
#if defined(CARD_SHUFFLE_DITHER)
    // Every value read lies before end - begin, within what was reserved.
    if (shuffles) k = DitherShuffled(row, parts, mod17, k, end, &taken);
#else
    (void)shuffles;
#endif
    for (; k + 8 <= end; k += 8) {
      if (Load8(draws + k) == kAllDraw) {
        ChooseEight(row + k, level + k, remainder + k, mod17 + taken, vector);
        taken += 8;
        continue;
      }
      for (int t = k; t < k + 8; ++t) {
        choose(t, mod17[taken]);
        taken += draws[t];
      }
    }
    for (; k < end; ++k) {
      choose(k, mod17[taken]);
      taken += draws[k];
    }
    random.Advance(taken);
  }
}

// A row is dithered only once the row below it has been sharpened, so every sharpening reads the rows
// above, at and below it as they were, straight from the side; the parts of two rows are kept for that.
void Sharpen(const ColorSide& side, const DitherRowParts (&parts)[2], bool vector, bool shuffles) {
  const int rowBytes = side.width * 3;
  if (side.height < 3 || side.width < 3) return;
  const auto row = [&side](int y) { return side.bits + static_cast<std::ptrdiff_t>(y) * side.delta; };
  const auto dither = [&](int y) { DitherRow(row(y), parts[y % 2], 3, rowBytes - 3, vector, shuffles); };
  for (int y = 1; y < side.height - 1; ++y) {
    SharpenRow(row(y - 1), row(y), row(y + 1), parts[y % 2], rowBytes, vector);
    if (y > 1) dither(y - 1);
  }
  dither(side.height - 2);
}

inline void QuantizeDot(BYTE* p) {
  p[0] = static_cast<BYTE>(Quantize16(p[0]));
  p[1] = static_cast<BYTE>(Quantize16(p[1]));
  p[2] = static_cast<BYTE>(Quantize16(p[2]));
}

// Border dots have no full neighbourhood: they are only dithered. Row by row, the first and then the
// last column; then the first and the last row between them.
void DitherBorder(const ColorSide& side) {
  const int w = side.width;
  const int h = side.height;
  for (int y = 0; y < h; ++y) {
    BYTE* row = side.bits + static_cast<std::ptrdiff_t>(y) * side.delta;
    QuantizeDot(row);
    if (w > 1) QuantizeDot(row + (w - 1) * 3);
  }
  auto ditherRow = [&](int y) {
    BYTE* row = side.bits + static_cast<std::ptrdiff_t>(y) * side.delta;
    for (int x = 1; x < w - 1; ++x) QuantizeDot(row + x * 3);
  };
  if (h > 0) ditherRow(0);
  if (h > 1) ditherRow(h - 1);
}

}  // namespace

bool ShufflesAvailable() {
#if defined(CARD_SHUFFLE_DITHER)
  return __builtin_cpu_supports("ssse3");
#else
  return false;
#endif
}

bool PrepareColorSide(const ColorSide& side, const card::ColorCorrection& settings, bool vector, bool shuffles) {
  CorrectColors(side, settings);
  // The working parts of two rows; the sums of one.
  const std::size_t rowBytes = static_cast<std::size_t>(side.width) * 3;
  std::unique_ptr<BYTE[]> rows(new (std::nothrow) BYTE[6 * rowBytes]);
  std::unique_ptr<std::int16_t[]> vertical(new (std::nothrow) std::int16_t[rowBytes]);
  if (!rows || !vertical) return false;
  BYTE* const at = rows.get();
  const DitherRowParts parts[2] = {{at, at + rowBytes, at + 2 * rowBytes, vertical.get()},
                                   {at + 3 * rowBytes, at + 4 * rowBytes, at + 5 * rowBytes, vertical.get()}};
  Sharpen(side, parts, vector, vector && shuffles && ShufflesAvailable());
  DitherBorder(side);
  return true;
}

}  // namespace render
