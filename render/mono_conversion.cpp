#include "render/mono_conversion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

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

inline void SetDot(BYTE* row, int x, bool white) {
  const BYTE mask = static_cast<BYTE>(0x80 >> (x & 7));
  if (white)
    row[x >> 3] |= mask;
  else
    row[x >> 3] &= static_cast<BYTE>(~mask);
}

}  // namespace

// Byte 0 of each dot is its grey value, byte 1 the error pushed toward white, byte 2 toward black;
// every addition saturates at 255. The error bytes of the row in work and of the next row are kept in
// small arrays; the outcome is packed straight into the black surface, as packing the bytes would.
void DiffuseMono(const ColorPlane& color, const MonoSide& black, int intensity, int contrast) {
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
  BYTE stretch[256];
  for (int c = 0; c < 256; ++c) {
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
  // Two spare dots on each side take what spreads past the ends of a row. Every addition to the error
  // bytes is of a positive amount, so saturating each one at 255 is the same as adding in a wider
  // counter and saturating when the byte is read.
  const std::size_t stride = static_cast<std::size_t>(w) + 4;
  std::vector<std::uint16_t> buffers(4 * stride, 0);
  std::uint16_t* toWhite = buffers.data() + 2;
  std::uint16_t* toBlack = toWhite + stride;
  std::uint16_t* nextToWhite = toBlack + stride;
  std::uint16_t* nextToBlack = nextToWhite + stride;
  static constexpr int kBelow[5] = {2, 4, 8, 4, 2};
  for (int i = 0; i < h; ++i) {
    const BYTE* row = RowOf(color, i);
    BYTE* out = RowOf(black, i);
    const bool hasNext = i + 1 < h;
    unsigned bits = 0;
    for (int j = 0; j < w; ++j) {
      const int s = stretch[row[j * 3]];
      const int v = std::clamp(s + std::min<int>(255, toWhite[j]) - std::min<int>(255, toBlack[j]), 0, 255);
      bool white;
      if (s > 248)
        white = true;
      else if (s < 7)
        white = false;
      else if (j + 1 < w && row[j * 3 + 3] > s + 64)
        white = false;  // an edge toward a much lighter neighbour stays sharp
      else
        white = v >= 128;
      bits = bits << 1 | (white ? 1u : 0u);
      if ((j & 7) == 7) out[j >> 3] = static_cast<BYTE>(bits);
      if (white) {
        const int e = 255 - v;
        toBlack[j + 1] = static_cast<std::uint16_t>(toBlack[j + 1] + e * 8 / 32);
        toBlack[j + 2] = static_cast<std::uint16_t>(toBlack[j + 2] + e * 4 / 32);
        if (hasNext)
          for (int k = 0; k < 5; ++k)
            nextToBlack[j - 2 + k] = static_cast<std::uint16_t>(nextToBlack[j - 2 + k] + e * kBelow[k] / 32);
      } else {
        // The error and then a full 255, each share truncated on its own; the next dot is pushed white.
        toWhite[j + 1] = 255;
        toWhite[j + 2] = static_cast<std::uint16_t>(toWhite[j + 2] + v * 4 / 32 + 255 * 4 / 32);
        if (hasNext)
          for (int k = 0; k < 5; ++k)
            nextToWhite[j - 2 + k] =
                static_cast<std::uint16_t>(nextToWhite[j - 2 + k] + v * kBelow[k] / 32 + 255 * kBelow[k] / 32);
      }
    }
    if (w & 7) {  // a row that ends inside a byte keeps the bits after its last dot
      const int rest = 8 - (w & 7);
      const BYTE keep = static_cast<BYTE>((1u << rest) - 1);
      out[w >> 3] = static_cast<BYTE>((out[w >> 3] & keep) | ((bits << rest) & ~keep));
    }
    std::swap(toWhite, nextToWhite);
    std::swap(toBlack, nextToBlack);
    std::fill(nextToWhite - 2, nextToWhite + w + 2, 0);
    std::fill(nextToBlack - 2, nextToBlack + w + 2, 0);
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
      DiffuseMono(color, black, I, C);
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
