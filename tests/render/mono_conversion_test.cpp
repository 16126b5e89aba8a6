#include "render/mono_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace render;

// The diffusion written step by step on the colour bytes, as the method is described, to check the
// working version against.
inline BYTE* RowOf(const ColorPlane& p, int y) { return p.bits + static_cast<std::ptrdiff_t>(y) * p.delta; }
inline void AddClamped(BYTE& b, int amount) { b = static_cast<BYTE>(std::min(255, b + amount)); }
void SpreadBelow(BYTE* row, int width, int j, int channel, int amount) {
  static constexpr int kWeights[5] = {2, 4, 8, 4, 2};
  for (int k = 0; k < 5; ++k) {
    const int x = j - 2 + k;
    if (x < 0 || x >= width) continue;
    AddClamped(row[x * 3 + channel], amount * kWeights[k] / 32);
  }
}

// The first pass from the formulas, in double precision as they are given, so that a fault in the
// working version's tables cannot hide in the reference too. Adjustments out of range are clamped, as
// the settings are everywhere.
int ReferenceGrey(const BYTE* dot, int intensity, int contrast) {
  int v = static_cast<int>(0.299 * dot[2] + 0.587 * dot[1] + 0.114 * dot[0]);
  const int I = std::clamp(intensity, -100, 100);
  const int C = std::clamp(contrast, -100, 100);
  if (I != 0) v = std::clamp(v + (255 * I) / 100, 0, 255);
  if (C == 0) return v;
  if (C > 0) return static_cast<int>(255.0 * std::pow(v / 255.5, (255 - (180 * C) / 100) / 255.0));
  if (C == -100) return 0;
  return static_cast<int>(230.0 * std::pow(v / 255.1, 255.0 / (255 + (255 * C) / 100)));
}

void ReferenceDiffuse(const ColorPlane& color, int intensity, int contrast) {
  const int w = color.width;
  const int h = color.height;
  int m = 255, M = 0;
  for (int y = 0; y < h; ++y) {
    BYTE* p = RowOf(color, y);
    for (int x = 0; x < w; ++x, p += 3) {
      const BYTE g = static_cast<BYTE>(ReferenceGrey(p, intensity, contrast));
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


struct Surfaces {
  Surfaces(int w, int h, BYTE grey)
      : color(static_cast<std::size_t>(w) * 3 * h, grey),
        black(static_cast<std::size_t>(w) / 8 * h, 0xFF),
        plane{color.data(), w * 3, w, h},
        mono{black.data(), w / 8, w, h} {}
  void Fill(BYTE b, BYTE g, BYTE r) {
    for (std::size_t i = 0; i < color.size(); i += 3) {
      color[i] = b;
      color[i + 1] = g;
      color[i + 2] = r;
    }
  }
  bool IsBlack(int x, int y) const {
    return (black[static_cast<std::size_t>(y) * mono.delta + x / 8] & (0x80 >> (x % 8))) == 0;
  }
  void SetBlack(int x, int y) { black[static_cast<std::size_t>(y) * mono.delta + x / 8] &= ~(0x80 >> (x % 8)); }
  int BlackCount() const {
    int n = 0;
    for (int y = 0; y < mono.height; ++y)
      for (int x = 0; x < mono.width; ++x) n += IsBlack(x, y);
    return n;
  }
  std::vector<BYTE> color, black;
  ColorPlane plane;
  MonoSide mono;
};

card::ColorCorrection Black(int intensity, int contrast) {
  card::ColorCorrection c{};
  c.blackIntensity = static_cast<SHORT>(intensity);
  c.blackContrast = static_cast<SHORT>(contrast);
  return c;
}

TEST(MonoConversion, WhiteSideGivesWhiteForEveryMethod) {
  for (WORD method : {0, 1, 2, 3}) {
    Surfaces s(64, 32, 255);
    std::fill(s.black.begin(), s.black.end(), 0x00);  // every bit is written
    ConvertToMono(s.plane, s.mono, method, {});
    EXPECT_EQ(s.BlackCount(), 0) << "method " << method;
  }
}

TEST(MonoConversion, BlackSideGivesBlackForEveryMethod) {
  for (WORD method : {0, 1, 2, 3}) {
    Surfaces s(64, 32, 0);
    ConvertToMono(s.plane, s.mono, method, {});
    EXPECT_EQ(s.BlackCount(), 64 * 32) << "method " << method;
  }
}

TEST(MonoConversion, UnknownMethodConvertsNothing) {
  Surfaces s(16, 8, 0);
  ConvertToMono(s.plane, s.mono, 4, {});
  EXPECT_EQ(s.BlackCount(), 0);
}

TEST(Halftone, FlatMidGreyBlackensHalfOfEveryBlock) {
  Surfaces s(64, 32, 127);
  ASSERT_EQ(Darkness(s.color.data()), 128);
  ConvertToMono(s.plane, s.mono, card::kMonoHalftone, {});
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(s.IsBlack(x, y), kHalftoneThreshold[x % 8][y % 8] <= 128) << x << "," << y;
  EXPECT_EQ(s.BlackCount(), 32 * 32);
}

TEST(Threshold, LumaSixIsBlackSevenIsWhite) {
  BYTE dark[3] = {0, 0, 0}, light[3] = {0, 0, 0};
  for (int v = 0; v < 20; ++v) {
    const BYTE dot[3] = {BYTE(v), BYTE(v), BYTE(v)};
    if (Luma(dot) == 6) std::copy(dot, dot + 3, dark);
    if (Luma(dot) == 7) std::copy(dot, dot + 3, light);
  }
  ASSERT_EQ(Luma(dark), 6);
  ASSERT_EQ(Luma(light), 7);
  Surfaces a(16, 8, 0), b(16, 8, 0);
  a.Fill(dark[0], dark[1], dark[2]);
  b.Fill(light[0], light[1], light[2]);
  ConvertToMono(a.plane, a.mono, card::kMonoEnhanced, {});
  ConvertToMono(b.plane, b.mono, card::kMonoEnhanced, {});
  EXPECT_EQ(a.BlackCount(), 16 * 8);
  EXPECT_EQ(b.BlackCount(), 0);
}

TEST(Diffusion, MidToneGivesSeparatedDots) {
  Surfaces s(128, 64, 90);
  ConvertToMono(s.plane, s.mono, card::kMonoDiffusion, {});
  EXPECT_GT(s.BlackCount(), 0);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x + 1 < 128; ++x) ASSERT_FALSE(s.IsBlack(x, y) && s.IsBlack(x + 1, y)) << x << "," << y;
}

TEST(Diffusion, EqualsTheStepByStepMethod) {
  std::mt19937 rng(5);
  for (int round = 0; round < 3; ++round) {
    Surfaces fast(256, 96, 0), reference(256, 96, 0);
    for (std::size_t i = 0; i < fast.color.size(); ++i)
      fast.color[i] = reference.color[i] = static_cast<BYTE>(round == 0 ? rng() : (i / 3 % 256 + rng() % 40));
    const card::ColorCorrection settings = Black(round * 20 - 20, round * 30 - 30);
    const std::vector<BYTE> picture = fast.color;
    ReferenceDiffuse(reference.plane, settings.blackIntensity, settings.blackContrast);
    PackToBlack(reference.plane, reference.mono);
    for (bool vector : {false, true}) {
      ConvertToMono(fast.plane, fast.mono, card::kMonoDiffusion, settings, vector);
      EXPECT_EQ(fast.black, reference.black) << "round " << round << " vector " << vector;
      EXPECT_EQ(fast.color, picture) << "the diffusion only reads the picture";
    }
  }
}

// Shapes and pictures that take the other paths of both walks: rows that end inside a byte, one dot or
// one row, heights around the eight rows the vector walk takes at once, rows narrower than the steps it
// keeps between them, clear whites and blacks next to mid-tones, sharp edges, a picture of only a few
// grey values (a steep stretch), one grey value (no stretch), and adjustments out of range. Each black
// row has guard bytes after it, which neither walk may touch.
TEST(Diffusion, EqualsTheStepByStepMethodOnEveryShape) {
  struct Case {
    int width, height;
    int picture;  // 0 random, 1 blocks and edges, 2 two close greys, 3 one grey
    int intensity, contrast;
  };
  const Case cases[] = {{1, 1, 0, 0, 0},    {2, 3, 0, 0, 0},     {13, 5, 1, 0, 0},   {9, 4, 0, 30, -40},
                        {64, 1, 1, 0, 0},   {8, 40, 0, -20, 50}, {100, 33, 1, 0, 0}, {64, 16, 2, 0, 0},
                        {24, 8, 3, 0, 0},   {48, 12, 1, 500, -500}, {1, 17, 0, 0, 0}, {3, 9, 1, 0, 0},
                        {7, 7, 0, 0, 0},    {57, 15, 0, 10, 10}, {130, 25, 1, 0, 0}};
  constexpr int kGuard = 3;
  constexpr BYTE kGuardByte = 0x5C;
  std::mt19937 rng(8);
  for (const Case& c : cases) {
    const int rowBytes = (c.width + 7) / 8;
    Surfaces reference(c.width, c.height, 0);
    reference.mono.delta = rowBytes;
    reference.black.assign(static_cast<std::size_t>(rowBytes) * c.height, 0xA5);
    reference.mono.bits = reference.black.data();
    for (std::size_t i = 0; i < reference.color.size(); ++i) {
      const int x = static_cast<int>(i / 3) % c.width;
      BYTE v = static_cast<BYTE>(rng());
      if (c.picture == 1) v = x % 11 < 3 ? 255 : x % 11 < 5 ? 0 : x % 11 < 7 ? 40 : static_cast<BYTE>(rng());
      if (c.picture == 2) v = static_cast<BYTE>(100 + rng() % 2 * 3);
      if (c.picture == 3) v = 90;
      reference.color[i] = v;
    }
    const std::vector<BYTE> picture = reference.color;
    ReferenceDiffuse(reference.plane, c.intensity, c.contrast);
    PackToBlack(reference.plane, reference.mono);
    for (bool vector : {false, true}) {
      Surfaces fast(c.width, c.height, 0);
      fast.color = picture;
      fast.plane.bits = fast.color.data();
      fast.mono.delta = rowBytes + kGuard;
      // Bits after the last dot of a row stay, and so do the guard bytes.
      fast.black.assign(static_cast<std::size_t>(rowBytes + kGuard) * c.height, kGuardByte);
      for (int y = 0; y < c.height; ++y)
        std::fill_n(fast.black.begin() + static_cast<std::ptrdiff_t>(y) * fast.mono.delta, rowBytes, 0xA5);
      fast.mono.bits = fast.black.data();
      ConvertToMono(fast.plane, fast.mono, card::kMonoDiffusion, Black(c.intensity, c.contrast), vector);
      const std::string shape = std::to_string(c.width) + "x" + std::to_string(c.height) + (vector ? " vector" : " portable");
      // The packing writes whole bytes only; the last bits of a row are the diffusion's own.
      for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
          ASSERT_EQ(fast.IsBlack(x, y), reference.color[(static_cast<std::size_t>(y) * c.width + x) * 3] == 0)
              << shape << " at " << x << "," << y;
      for (int y = 0; y < c.height; ++y) {
        const BYTE* row = fast.black.data() + static_cast<std::size_t>(y) * fast.mono.delta;
        if (c.width % 8) {
          const BYTE keep = static_cast<BYTE>((1u << (8 - c.width % 8)) - 1);
          EXPECT_EQ(row[c.width / 8] & keep, 0xA5 & keep) << shape << " row " << y;
        }
        for (int g = 0; g < kGuard; ++g) ASSERT_EQ(row[rowBytes + g], kGuardByte) << shape << " row " << y;
      }
      EXPECT_EQ(fast.color, picture) << shape;
    }
  }
}

// The grey value is worked out in thousandths, with the doubles' tables where the sum is whole; it
// must be the formula's to the bit.
TEST(Luma, EqualsTheFormulaForEveryColour) {
  for (int r = 0; r < 256; ++r)
    for (int g = 0; g < 256; ++g)
      for (int b = 0; b < 256; ++b) {
        const BYTE dot[3] = {BYTE(b), BYTE(g), BYTE(r)};
        ASSERT_EQ(Luma(dot), static_cast<int>(0.299 * r + 0.587 * g + 0.114 * b)) << r << " " << g << " " << b;
      }
}

// The row form, vector and portable, gives every colour's luma, and a row that ends between vectors
// too; nothing is written past the row.
TEST(Luma, RowsGiveEveryColoursLumaBothWays) {
  constexpr int kDots = 65536;
  constexpr BYTE kGuard = 0xEE;
  std::vector<BYTE> dots(kDots * 3);
  for (int r = 0; r < 256; ++r) {
    for (int i = 0; i < kDots; ++i) {
      dots[i * 3] = static_cast<BYTE>(i);
      dots[i * 3 + 1] = static_cast<BYTE>(i >> 8);
      dots[i * 3 + 2] = static_cast<BYTE>(r);
    }
    for (const int count : {kDots, 45}) {
      std::vector<BYTE> portable(kDots + 1, kGuard), vector(kDots + 1, kGuard);
      const BYTE* from = dots.data() + (kDots - count) * 3;
      LumaRow(from, count, portable.data(), false);
      LumaRow(from, count, vector.data(), true);
      ASSERT_EQ(portable, vector) << "red " << r << " count " << count;
      for (int i = 0; i < count; ++i) ASSERT_EQ(portable[i], Luma(from + i * 3)) << "red " << r << " dot " << i;
      ASSERT_EQ(vector[count], kGuard);
    }
  }
}

TEST(Diffusion, EdgeTowardMuchLighterNeighbourStaysBlack) {
  Surfaces s(32, 8, 255);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) s.color[(y * 32 + x) * 3] = s.color[(y * 32 + x) * 3 + 1] = s.color[(y * 32 + x) * 3 + 2] = 120;
  ConvertToMono(s.plane, s.mono, card::kMonoDiffusion, {});
  for (int y = 0; y < 8; ++y) EXPECT_TRUE(s.IsBlack(15, y));
  for (int y = 0; y < 8; ++y)
    for (int x = 16; x < 32; ++x) EXPECT_FALSE(s.IsBlack(x, y));
}

TEST(MonoConversion, NegativeContrastDarkensEveryMethod) {
  for (WORD method : {0, 1, 3}) {
    Surfaces plain(64, 64, 0), darker(64, 64, 0);
    for (int i = 0; i < 64 * 64; ++i) {
      const BYTE v = static_cast<BYTE>((i % 64) * 4);  // a ramp
      for (int c = 0; c < 3; ++c) plain.color[i * 3 + c] = darker.color[i * 3 + c] = v;
    }
    ConvertToMono(plain.plane, plain.mono, method, {});
    ConvertToMono(darker.plane, darker.mono, method, Black(0, -50));
    EXPECT_GT(darker.BlackCount(), plain.BlackCount()) << "method " << method;
  }
}

TEST(MonoCurve, NegativeContrastUsesItsOwnConstants) {
  EXPECT_EQ(MonoCurve(255, 0, -50), static_cast<int>(230.0 * std::pow(255 / 255.1, 255.0 / 128)));
  for (int v = 0; v < 256; ++v) EXPECT_LE(MonoCurve(v, 0, -1), 229);
  EXPECT_EQ(MonoCurve(100, 0, -100), 0);
  EXPECT_EQ(MonoCurve(100, 500, 0), 255);  // intensity clamped to 100
  EXPECT_EQ(MonoCurve(100, 0, -300), 0);   // contrast clamped to -100
}

TEST(Diffusion, AdjustmentsOutsideTheRangeAreClamped) {
  Surfaces a(64, 16, 140), b(64, 16, 140);
  ConvertToMono(a.plane, a.mono, card::kMonoDiffusion, Black(300, -400));
  ConvertToMono(b.plane, b.mono, card::kMonoDiffusion, Black(100, -100));
  EXPECT_EQ(a.black, b.black);
}

TEST(ThinBarcode, LandscapeBarOfThreeBecomesTwo) {
  Surfaces s(64, 8, 255);
  for (int y = 0; y < 8; ++y)
    for (int x : {10, 11, 12, 20, 63}) s.SetBlack(x, y);
  ThinBarcode(s.mono, true);
  for (int y = 0; y < 8; ++y) {
    EXPECT_TRUE(s.IsBlack(10, y) && s.IsBlack(11, y));
    EXPECT_FALSE(s.IsBlack(12, y));
    EXPECT_TRUE(s.IsBlack(20, y));  // one dot wide: unchanged
    EXPECT_TRUE(s.IsBlack(63, y));  // reaches the last column
  }
  EXPECT_EQ(s.BlackCount(), 8 * 4);
}

TEST(ThinBarcode, RowsEndingInsideAByteAreThinnedWithinTheRow) {
  // 13 dots a row in rows of 2 bytes: the last dots lie in a byte the row only partly uses.
  const int w = 13, h = 2;
  std::vector<BYTE> bits(2 * h, 0xFF);
  MonoSide side{bits.data(), 2, w, h};
  auto black = [&](int x, int y) { return (bits[y * 2 + x / 8] & (0x80 >> (x % 8))) == 0; };
  for (int y = 0; y < h; ++y)
    for (int x : {9, 10, 11}) bits[y * 2 + x / 8] &= static_cast<BYTE>(~(0x80 >> (x % 8)));
  ThinBarcode(side, true);
  for (int y = 0; y < h; ++y) {
    EXPECT_TRUE(black(9, y) && black(10, y));
    EXPECT_FALSE(black(11, y));
    EXPECT_FALSE(black(12, y));
  }
}

TEST(ThinBarcode, PortraitShortensRunsDownTheRows) {
  Surfaces s(16, 32, 255);
  for (int x = 0; x < 16; ++x)
    for (int y : {0, 1, 2, 10, 29, 30, 31}) s.SetBlack(x, y);
  ThinBarcode(s.mono, false);
  for (int x = 0; x < 16; ++x) {
    EXPECT_TRUE(s.IsBlack(x, 0) && s.IsBlack(x, 1));
    EXPECT_FALSE(s.IsBlack(x, 2));
    EXPECT_TRUE(s.IsBlack(x, 10));
    EXPECT_TRUE(s.IsBlack(x, 29) && s.IsBlack(x, 30) && s.IsBlack(x, 31));  // reaches the last row
  }
}

}  // namespace
