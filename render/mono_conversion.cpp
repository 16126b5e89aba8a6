#include "render/mono_conversion.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "common/tone_curves.h"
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
}  // namespace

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
GreyRange FirstPass(const ColorPlane& color, const Curve& curve, BYTE* grey) {
  GreyRange range;
  const int w = color.width, h = color.height;
  for (int y = 0; y < h; ++y) {
    const BYTE* p = RowOf(color, y);
    for (int x = 0; x < w; ++x, p += 3) {
      const BYTE g = curve[LumaOf(p)];
      *grey++ = g;
      range.m = std::min<int>(range.m, g);
      range.M = std::max<int>(range.M, g);
    }
  }
  return range;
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
  const GreyRange range = FirstPass(color, MonoCurveTable(intensity, contrast), grey.data());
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
