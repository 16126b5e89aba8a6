#include "render/mono_conversion.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/tone_curves.h"
#include "render/byte_planes.h"
#include "render/color_preparation.h"
#include "render/mono_diffusion.h"

namespace render {

const BYTE kHalftoneThreshold[8][8] = {
    {151, 167, 159, 135, 111, 95, 103, 127}, {223, 231, 239, 183, 39, 31, 23, 79},
    {215, 255, 247, 175, 47, 7, 15, 87},     {191, 207, 199, 143, 71, 55, 63, 119},
    {111, 95, 103, 127, 151, 167, 159, 135}, {39, 31, 23, 79, 223, 231, 239, 183},
    {47, 7, 15, 87, 215, 255, 247, 175},     {71, 55, 63, 119, 191, 207, 199, 143},
};

namespace {

// The three products of the grey value, one table per channel: the sum is then the very same double
// as the formula's, in the same order, for a fraction of the work.
using Products = std::array<double, 256>;
constexpr Products ProductsOf(double weight) {
  Products p{};
  for (int v = 0; v < 256; ++v) p[v] = weight * v;
  return p;
}
constexpr Products kRedLuma = ProductsOf(0.299);
constexpr Products kGreenLuma = ProductsOf(0.587);
constexpr Products kBlueLuma = ProductsOf(0.114);

}  // namespace

namespace {
// In thousandths the sum is an integer and its whole part the formula's, except where it is a whole
// number exactly: there the doubles may fall just short, so those few take the doubles' way.
inline int LumaOf(const BYTE* dot) {
  const unsigned thousandths = 299u * dot[2] + 587u * dot[1] + 114u * dot[0];
  const unsigned whole = thousandths / 1000;
  if (thousandths != whole * 1000) return static_cast<int>(whole);
  return static_cast<int>(kRedLuma[dot[2]] + kGreenLuma[dot[1]] + kBlueLuma[dot[0]]);
}

#if defined(__SSE2__)
// Lumas of 32 dots at a time, from their blue, green and red planes. The thousandths are sums of
// products in 32-bit lanes; their eighths fit 16 bits, and a 16-bit multiply divides those by 125
// exactly. Where the thousandths are whole the dot takes the doubles' way. Returns where the portable
// walk goes on.
int LumaRowSse2(const BYTE* dots, int count, BYTE* out) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i redGreen = _mm_set_epi16(587, 299, 587, 299, 587, 299, 587, 299);
  const __m128i blue = _mm_set_epi16(0, 114, 0, 114, 0, 114, 0, 114);
  const __m128i seven = _mm_set1_epi32(7);
  const __m128i inverse125 = _mm_set1_epi16(static_cast<short>(33555));  // 2^22 / 125, rounded up
  const __m128i c125 = _mm_set1_epi16(125);
  // The thousandths of four dots, channels widened to 16 bits.
  const auto four = [&](__m128i b, __m128i g, __m128i r, bool high) {
    const __m128i rg = high ? _mm_unpackhi_epi16(r, g) : _mm_unpacklo_epi16(r, g);
    const __m128i b0 = high ? _mm_unpackhi_epi16(b, zero) : _mm_unpacklo_epi16(b, zero);
    return _mm_add_epi32(_mm_madd_epi16(rg, redGreen), _mm_madd_epi16(b0, blue));
  };
  // The lumas of eight dots as 16-bit lanes, and which of them are whole thousandths.
  const auto eight = [&](__m128i b, __m128i g, __m128i r, __m128i* whole) {
    const __m128i low = four(b, g, r, false), high = four(b, g, r, true);
    const __m128i eighths = _mm_packs_epi32(_mm_srli_epi32(low, 3), _mm_srli_epi32(high, 3));
    const __m128i q = _mm_srli_epi16(_mm_mulhi_epu16(eighths, inverse125), 6);
    const __m128i rest = _mm_packs_epi32(_mm_and_si128(low, seven), _mm_and_si128(high, seven));
    *whole = _mm_and_si128(_mm_cmpeq_epi16(rest, zero), _mm_cmpeq_epi16(eighths, _mm_mullo_epi16(q, c125)));
    return q;
  };
  int x = 0;
  for (; x + 32 <= count; x += 32) {
    const BYTE* p = dots + 3 * x;
    __m128i v[6];
    LoadPlanes32(p, v);
    for (int half = 0; half < 2; ++half) {
      const __m128i b = v[half], g = v[2 + half], r = v[4 + half];
      __m128i whole[2];
      const __m128i low = eight(_mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(g, zero), _mm_unpacklo_epi8(r, zero), &whole[0]);
      const __m128i high = eight(_mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(g, zero), _mm_unpackhi_epi8(r, zero), &whole[1]);
      BYTE* to = out + x + 16 * half;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(low, high));
      for (unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(whole[0], whole[1]))); bits; bits &= bits - 1) {
        const int i = std::countr_zero(bits);
        to[i] = static_cast<BYTE>(LumaOf(p + 3 * (16 * half + i)));
      }
    }
  }
  return x;
}
#endif

}  // namespace

void LumaRow(const BYTE* dots, int count, BYTE* out, bool vector) {
  int x = 0;
#if defined(__SSE2__)
  if (vector) x = LumaRowSse2(dots, count, out);
#else
  (void)vector;
#endif
  for (; x < count; ++x) out[x] = static_cast<BYTE>(LumaOf(dots + 3 * x));
}

int Luma(const BYTE* dot) { return LumaOf(dot); }

int Darkness(const BYTE* dot) { return ((255 - dot[0]) * 11 + (255 - dot[1]) * 59 + (255 - dot[2]) * 30) / 100; }

int MonoCurve(int v, int intensity, int contrast) {
  const int I = ClampSetting(intensity);
  const int C = ClampSetting(contrast);
  if (I != 0) v = std::clamp(v + (255 * I) / 100, 0, 255);
  return card::ContrastCurve(v, C);
}

namespace {

using Curve = std::array<BYTE, 256>;
Curve MonoCurveTable(int intensity, int contrast) {
  Curve table{};
  for (int v = 0; v < 256; ++v) table[v] = static_cast<BYTE>(MonoCurve(v, intensity, contrast));
  return table;
}

inline BYTE* RowOf(const ColorPlane& p, int y) { return p.bits + static_cast<std::ptrdiff_t>(y) * p.delta; }
inline BYTE* RowOf(const MonoSide& p, int y) { return p.bits + static_cast<std::ptrdiff_t>(y) * p.delta; }

inline void SetDot(BYTE* row, int x, bool white) {
  const BYTE mask = static_cast<BYTE>(0x80 >> (x & 7));
  if (white)
    row[x >> 3] |= mask;
  else
    row[x >> 3] &= static_cast<BYTE>(~mask);
}

// The first pass: every dot's grey value through the curve, one byte a dot, rows one after the other;
// and the range of the values, which the stretch spreads over the whole scale.
struct GreyRange {
  int m = 255;
  int M = 0;
};
GreyRange FirstPass(const ColorPlane& color, const Curve& curve, BYTE* grey, bool vector) {
  bool identity = true;
  for (int v = 0; v < 256; ++v) identity = identity && curve[v] == v;
  const int w = color.width, h = color.height;
  BYTE m = 255, M = 0;
  for (int y = 0; y < h; ++y, grey += w) {
    LumaRow(RowOf(color, y), w, grey, vector);
    if (!identity)
      for (int x = 0; x < w; ++x) grey[x] = curve[grey[x]];
    for (int x = 0; x < w; ++x) {
      m = std::min(m, grey[x]);
      M = std::max(M, grey[x]);
    }
  }
  return {m, M};
}

Decisions DecisionsFor(GreyRange range) {
  const int m = range.m, M = range.M;
  // Only the values from m to M occur.
  BYTE stretch[256] = {};
  for (int c = m; c <= M; ++c) {
    if (M == m) {
      stretch[c] = static_cast<BYTE>(c);
    } else if (c > 248) {
      stretch[c] = 255;
    } else if (c < 7) {
      stretch[c] = 0;
    } else {
      const int e = (c - m) * 255 / (M - m);
      const int t = (255 - e) * (255 - e) / 255;
      stretch[c] = static_cast<BYTE>(std::clamp((255 - t) / 2 + e / 2, 0, 255));
    }
  }
  Decisions decide{};
  for (int c = m; c <= M; ++c) {
    const int s = stretch[c];
    decide[c] = {s, s > 248 ? -1 : 128, s > 248 ? 1024 : s < 7 ? -1 : s + 64, 0};
  }
  return decide;
}

// Writes every bit of the black surface; the colour bytes are only read.
void DiffuseMono(const ColorPlane& color, const MonoSide& black, int intensity, int contrast, bool vector) {
  if (color.width <= 0 || color.height <= 0) return;
  std::vector<BYTE> grey(static_cast<std::size_t>(color.width) * color.height);
  const GreyRange range = FirstPass(color, MonoCurveTable(intensity, contrast), grey.data(), vector);
  DiffuseRows(grey.data(), {black.bits, black.delta, color.width, color.height}, DecisionsFor(range), vector);
}

void HalftoneMono(const ColorPlane& color, const MonoSide& black, int intensity, int contrast) {
  const Curve curve = MonoCurveTable(-ClampSetting(intensity), -ClampSetting(contrast));
  for (int i = 0; i < color.height; ++i) {
    const BYTE* p = RowOf(color, i);
    BYTE* out = RowOf(black, i);
    for (int j = 0; j < color.width; ++j, p += 3) {
      const int g = curve[Darkness(p)];
      bool isBlack;
      if (g == 255)
        isBlack = true;
      else if (g == 0)
        isBlack = false;
      else
        isBlack = g >= kHalftoneThreshold[j & 7][i & 7];
      SetDot(out, j, !isBlack);
    }
  }
}

void ThresholdMono(const ColorPlane& color, int intensity, int contrast) {
  const Curve curve = MonoCurveTable(intensity, contrast);
  for (int y = 0; y < color.height; ++y) {
    BYTE* p = RowOf(color, y);
    for (int x = 0; x < color.width; ++x, p += 3) p[0] = curve[Luma(p)] <= 6 ? 0 : 0xFF;
  }
}

}  // namespace

void PackToBlack(const ColorPlane& color, const MonoSide& black) {
  for (int y = 0; y < color.height; ++y) {
    const BYTE* p = RowOf(color, y);
    BYTE* out = RowOf(black, y);
    for (int xb = 0; xb < color.width / 8; ++xb) {
      BYTE byte = 0;
      for (int bit = 0; bit < 8; ++bit, p += 3)
        if (p[0] != 0) byte |= static_cast<BYTE>(0x80 >> bit);
      out[xb] = byte;
    }
  }
}

void ConvertToMono(const ColorPlane& color, const MonoSide& black, WORD method,
                   const card::ColorCorrection& settings, bool vector) {
  const int I = settings.blackIntensity;
  const int C = settings.blackContrast;
  switch (method) {
    case card::kMonoDiffusion:
      DiffuseMono(color, black, I, C, vector);
      break;
    case card::kMonoHalftone:
      HalftoneMono(color, black, I, C);
      break;
    case card::kMonoBarcode:
    case card::kMonoEnhanced:
      ThresholdMono(color, I, C);
      PackToBlack(color, black);
      break;
    default:
      break;
  }
}

}  // namespace render
