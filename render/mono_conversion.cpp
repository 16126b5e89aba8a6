#include "render/mono_conversion.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "render/color_preparation.h"

namespace render {

const BYTE kHalftoneThreshold[8][8] = {
    {151, 167, 159, 135, 111, 95, 103, 127}, {223, 231, 239, 183, 39, 31, 23, 79},
    {215, 255, 247, 175, 47, 7, 15, 87},     {191, 207, 199, 143, 71, 55, 63, 119},
    {111, 95, 103, 127, 151, 167, 159, 135}, {39, 31, 23, 79, 223, 231, 239, 183},
    {47, 7, 15, 87, 215, 255, 247, 175},     {71, 55, 63, 119, 191, 207, 199, 143},
};

int Luma(const BYTE* dot) { return static_cast<int>(0.299 * dot[2] + 0.587 * dot[1] + 0.114 * dot[0]); }

int Darkness(const BYTE* dot) { return ((255 - dot[0]) * 11 + (255 - dot[1]) * 59 + (255 - dot[2]) * 30) / 100; }

int MonoCurve(int v, int intensity, int contrast) {
  const int I = ClampSetting(intensity);
  const int C = ClampSetting(contrast);
  if (I != 0) v = std::clamp(v + (255 * I) / 100, 0, 255);
  if (C == 0) return v;
  if (C > 0) return static_cast<int>(255.0 * std::pow(v / 255.5, (255 - (180 * C) / 100) / 255.0));
  if (C == -100) return 0;
  return static_cast<int>(230.0 * std::pow(v / 255.1, 255.0 / (255 + (255 * C) / 100)));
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

inline void AddClamped(BYTE& b, int amount) { b = static_cast<BYTE>(std::min(255, b + amount)); }

inline void SetDot(BYTE* row, int x, bool white) {
  const BYTE mask = static_cast<BYTE>(0x80 >> (x & 7));
  if (white)
    row[x >> 3] |= mask;
  else
    row[x >> 3] &= static_cast<BYTE>(~mask);
}

// Adds amount x weight / 32 to the given byte of the dots j-2..j+2 of a row.
void SpreadBelow(BYTE* row, int width, int j, int channel, int amount) {
  static constexpr int kWeights[5] = {2, 4, 8, 4, 2};
  for (int k = 0; k < 5; ++k) {
    const int x = j - 2 + k;
    if (x < 0 || x >= width) continue;
    AddClamped(row[x * 3 + channel], amount * kWeights[k] / 32);
  }
}

}  // namespace

void DiffuseMono(const ColorPlane& color, int intensity, int contrast) {
  const Curve curve = MonoCurveTable(intensity, contrast);
  const int w = color.width;
  const int h = color.height;
  int m = 255, M = 0;
  for (int y = 0; y < h; ++y) {
    BYTE* p = RowOf(color, y);
    for (int x = 0; x < w; ++x, p += 3) {
      const BYTE g = curve[Luma(p)];
      p[0] = g;
      p[1] = 0;
      p[2] = 0;
      m = std::min<int>(m, g);
      M = std::max<int>(M, g);
    }
  }
  for (int i = 0; i < h; ++i) {
    BYTE* row = RowOf(color, i);
    BYTE* next = (i + 1 < h) ? RowOf(color, i + 1) : nullptr;
    for (int j = 0; j < w; ++j) {
      BYTE* dot = row + j * 3;
      if (M != m) {
        const int c = dot[0];
        int value;
        if (c > 248) {
          value = 255;
        } else if (c < 7) {
          value = 0;
        } else {
          const int e = (c - m) * 255 / (M - m);
          const int t = (255 - e) * (255 - e) / 255;
          value = std::clamp((255 - t) / 2 + e / 2, 0, 255);
        }
        dot[0] = static_cast<BYTE>(value);
      }
      const int v = std::clamp(dot[0] + dot[1] - dot[2], 0, 255);
      const int s = dot[0];
      bool white;
      if (s > 248) {
        white = true;
      } else if (s < 7) {
        white = false;
      } else if (j + 1 < w && dot[3] > s + 64) {
        white = false;  // an edge toward a much lighter neighbour stays sharp
      } else {
        white = v >= 128;
      }
      dot[0] = white ? 0xFF : 0;
      dot[1] = 0;
      if (white) {
        const int e = 255 - v;
        if (j + 1 < w) AddClamped(dot[3 + 2], e * 8 / 32);
        if (j + 2 < w) AddClamped(dot[6 + 2], e * 4 / 32);
        if (next) SpreadBelow(next, w, j, 2, e);
      } else {
        if (j + 1 < w) AddClamped(dot[3 + 1], v * 8 / 32);
        if (j + 2 < w) AddClamped(dot[6 + 1], v * 4 / 32);
        if (j + 1 < w) AddClamped(dot[3 + 1], 255 * 8 / 32);
        if (j + 2 < w) AddClamped(dot[6 + 1], 255 * 4 / 32);
        if (j + 1 < w) dot[3 + 1] = 255;
        if (next) {
          SpreadBelow(next, w, j, 1, v);
          SpreadBelow(next, w, j, 1, 255);
        }
      }
    }
  }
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
                   const card::ColorCorrection& settings) {
  const int I = settings.blackIntensity;
  const int C = settings.blackContrast;
  switch (method) {
    case card::kMonoDiffusion:
      DiffuseMono(color, I, C);
      PackToBlack(color, black);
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
