/*
 * Checks the path of a colour side from raw bytes to dye values: a correction curve per channel,
 * sharpening, a random dither to multiples of 16, then the separation into dye densities. The
 * dither takes its values from one shared random state, so tests that compare results set that
 * state first and also compare it afterwards. The processor-specific forms are held against plain
 * arithmetic and against ReferencePrepare, a slow version that must draw its random values in the
 * same order. Side supplies the pixel buffer for most of these tests.
 */
#include "render/color_preparation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "render/color_separation.h"
#include "render/random15.h"

namespace {

using render::ColorCurve;

TEST(ColorCurve, FollowsTheFormula) {
  for (int v : {0, 1, 100, 255}) EXPECT_EQ(ColorCurve(v, 0, 0), v);
  // Contrast bends the curve through an exponent: 100 gives 75 / 255, which lifts 128 to 208, and
  // -50 gives 255 / 128, which lowers it to 64. The positive exponents used here fit (255 - 1.8 x
  // contrast) / 255.
  EXPECT_EQ(ColorCurve(128, 0, 100), static_cast<int>(255.0 * std::pow(128 / 255.5, 75 / 255.0)));
  EXPECT_EQ(ColorCurve(128, 0, -50), static_cast<int>(255.0 * std::pow(128 / 255.5, 255.0 / 128)));
  EXPECT_EQ(ColorCurve(200, 100, 0), 255);
  EXPECT_EQ(ColorCurve(20, -50, 0), 0);
  // Intensity is applied before contrast: 10 moves 100 up by 25 (25.5 cut to a whole number), and
  // the exponent then works on 125.
  EXPECT_EQ(ColorCurve(100, 10, 20), static_cast<int>(255.0 * std::pow(125 / 255.5, 219 / 255.0)));
  // Contrast -100 is a case of its own that gives 0 for every input, 255 included.
  for (int v = 0; v < 256; ++v) EXPECT_EQ(ColorCurve(v, 0, -100), 0);
}

TEST(ColorCurve, SettingsOutsideTheRangeAreClamped) {
  for (int v : {0, 77, 255}) {
    EXPECT_EQ(ColorCurve(v, 150, 0), ColorCurve(v, 100, 0));
    EXPECT_EQ(ColorCurve(v, -32768, 0), ColorCurve(v, -100, 0));
    EXPECT_EQ(ColorCurve(v, 0, 300), ColorCurve(v, 0, 100));
    EXPECT_EQ(ColorCurve(v, 0, -101), 0);
  }
}

TEST(ColorCurve, TablesEqualTheFormula) {
  // The steps of 9 and 7 start at -100 and end at 98 and 96, so the tables are compared over a
  // grid of settings and not for each pair.
  for (int i = -100; i <= 100; i += 9)
    for (int c = -100; c <= 100; c += 7) {
      const render::CurveTable t = render::ColorCurveTable(i, c);
      for (int v = 0; v < 256; ++v) ASSERT_EQ(t[v], ColorCurve(v, i, c)) << v << " " << i << " " << c;
    }
}

TEST(Random15, HasTheRuntimeContractFromSeedOne) {
  // The sequence is that of rand() in the Windows C runtime after srand(1). First step: 1 x 214013
  // + 2531011 = 2745024, and its bits 16 to 30 give 41.
  render::SetRandomState(1);
  EXPECT_EQ(render::NextRandom15(), 41);
  EXPECT_EQ(render::NextRandom15(), 18467);
  EXPECT_EQ(render::NextRandom15(), 6334);
  EXPECT_EQ(render::NextRandom15(), 26500);
}

// The vector and the portable arithmetic of a batch give the same states and values, whatever the range
// and its ends (whole vectors, tails, nothing at all), and both continue the generator itself.
TEST(Random15, VectorAndPortableBatchArithmeticAgree) {
  std::mt19937 rng(5);
  // An element is computed from the one eight places before it, so no range may start below 8. {8,
  // 8} is the empty range; the others mix lengths that are and are not multiples of 8.
  for (const auto& [from, to] : std::vector<std::pair<int, int>>{{8, 8}, {8, 9}, {8, 12}, {9, 200}, {13, 8192}, {8, 27}, {8, 40}, {11, 75}, {8, 264}, {10, 345}}) {
    std::vector<std::uint32_t> portable(to + 1), vector(to + 1);
    // The element at index to stays 0 in both arrays. It lies just past the range, so a write too
    // far by one form shows up when the whole arrays are compared.
    for (int i = 0; i < to; ++i) portable[i] = vector[i] = static_cast<std::uint32_t>(rng());
    // The copies must be taken before AdvanceEightBack runs, because it changes its array in place
    // and each form needs the same starting states.
    std::vector<std::uint32_t> wide = portable, widest = portable;
    std::vector<std::uint8_t> wideFilled(to + 1, 99), widestFilled(to + 1, 99);
    // The result tells whether this form runs on the processor. When it is false, neither filled
    // array is compared further down.
    const bool wideRuns = render::FillBatchWide(wide.data(), wideFilled.data(), from, to, false);
    render::FillBatchWide(widest.data(), widestFilled.data(), from, to, true);
    render::AdvanceEightBack(portable.data(), from, to, false);
    render::AdvanceEightBack(vector.data(), from, to, true);
    ASSERT_EQ(portable, vector) << from << ".." << to;
    if (wideRuns) {
      ASSERT_EQ(portable, wide) << from << ".." << to;
      ASSERT_EQ(portable, widest) << from << ".." << to;
    }
    // portable[from - 8] lies below the range and is still the original state, so eight plain
    // generator steps from it must lead to portable[from]. An empty range leaves that element
    // untouched, hence the check on from < to.
    std::uint32_t x = portable[from - 8];
    for (int k = 0; k < 8; ++k) x = x * 214013u + 2531011u;
    if (from < to) {
      EXPECT_EQ(portable[from], x);
    }
    // 99 cannot be a remainder of 17, so an element that still holds it was not written.
    std::vector<std::uint8_t> portableMod(to + 1, 99), vectorMod(to + 1, 99);
    render::ValuesMod17(portable.data(), portableMod.data(), from, to, false);
    render::ValuesMod17(portable.data(), vectorMod.data(), from, to, true);
    ASSERT_EQ(portableMod, vectorMod) << from << ".." << to;
    std::vector<std::uint8_t> wideMod(to + 1, 99);
    if (render::ValuesMod17Wide(portable.data(), wideMod.data(), from, to)) {
      ASSERT_EQ(portableMod, wideMod) << from << ".." << to;
    }
    if (wideRuns) {
      // The comparison runs to end() and so includes the marker 99 at index to. Elements below
      // from are left out.
      ASSERT_TRUE(std::equal(portableMod.begin() + from, portableMod.end(), wideFilled.begin() + from)) << from << ".." << to;
      ASSERT_TRUE(std::equal(portableMod.begin() + from, portableMod.end(), widestFilled.begin() + from)) << from << ".." << to;
    }
    for (int i = from; i < to; ++i) ASSERT_EQ(portableMod[i], ((portable[i] >> 16) & 0x7FFF) % 17) << i;
    EXPECT_EQ(portableMod[to], 99);  // nothing written past the range
  }
  // Every 15-bit value, in the high half of a state.
  std::vector<std::uint32_t> states(32768);
  // Bit 31 and the low 16 bits are set in each state, so a form that forgets to mask them off
  // gives wrong remainders.
  for (std::uint32_t v = 0; v < 32768; ++v) states[v] = (v << 16) | 0x8000FFFFu;
  std::vector<std::uint8_t> mod(32768);
  render::ValuesMod17(states.data(), mod.data(), 0, 32768, true);
  for (std::uint32_t v = 0; v < 32768; ++v) ASSERT_EQ(mod[v], v % 17) << v;
  if (render::ValuesMod17Wide(states.data(), mod.data(), 0, 32768)) {
    for (std::uint32_t v = 0; v < 32768; ++v) ASSERT_EQ(mod[v], v % 17) << v;
  }
}

TEST(Quantize16, DrawsOneValuePerByte) {
  render::SetRandomState(1);
  std::uint32_t x = 1;
  int high = 0;
  const int n = 17000;
  for (int i = 0; i < n; ++i) {
    x = x * 214013u + 2531011u;
    const int r = static_cast<int>((x >> 16) & 0x7FFF);
    const int q = render::Quantize16(8);
    // A byte v becomes 16 x (v / 17), plus 16 when the draw modulo 17 is below v % 17. For 8 the
    // quotient is 0 and the remainder 8, so draws with remainders 0 to 7 give 16 and the others 0.
    ASSERT_EQ(q, r % 17 < 8 ? 16 : 0);
    high += q == 16;
  }
  // The expected count is 17000 x 8 / 17 = 8000, with 340 allowed either way.
  EXPECT_NEAR(high, n * 8 / 17, n / 50);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(render::Quantize16(0), 0);
    // 255 is 15 x 17 with no remainder, so no draw can raise it above 15 x 16 = 240.
    EXPECT_EQ(render::Quantize16(255), 240);
    const int q = render::Quantize16(100);  // 100 = 5 x 17 + 15
    EXPECT_TRUE(q == 80 || q == 96) << q;
  }
}

// Owns the pixels and a ColorSide that points into them. bytes has to be declared before side,
// because side takes bytes.data() during construction. A copied Side would still point at the
// buffer of the first one. Each dot is three bytes in the order blue, green, red, and rows have no
// padding.
struct Side {
  Side(int w, int h, BYTE fill) : bytes(static_cast<std::size_t>(w) * 3 * h, fill), side{bytes.data(), w * 3, w, h} {}
  BYTE* Dot(int x, int y) { return bytes.data() + static_cast<std::size_t>(y) * side.delta + x * 3; }
  std::vector<BYTE> bytes;
  render::ColorSide side;
};

TEST(PrepareColorSide, WhiteBecomes240AndLightestDye) {
  Side s(1024, 640, 255);
  ASSERT_TRUE(render::PrepareColorSide(s.side, {}));
  // On a flat side the sharpening term is zero, so 255 goes straight to 240; the 15 left to 255
  // yields the lightest value, 1, for each dye.
  for (BYTE b : s.bytes) ASSERT_EQ(b, 240);
  EXPECT_EQ(render::YellowValue(s.Dot(5, 5)), 1);
  EXPECT_EQ(render::MagentaValue(s.Dot(5, 5)), 1);
  EXPECT_EQ(render::CyanValue(s.Dot(5, 5)), 1);
  EXPECT_EQ(render::DyeBlackValue(s.Dot(5, 5)), 1);
}

TEST(PrepareColorSide, BlackStaysBlackAndFullDensity) {
  Side s(64, 32, 0);
  ASSERT_TRUE(render::PrepareColorSide(s.side, {}));
  for (BYTE b : s.bytes) ASSERT_EQ(b, 0);
  EXPECT_EQ(render::YellowValue(s.Dot(0, 0)), 31);
  EXPECT_EQ(render::DyeBlackValue(s.Dot(0, 0)), 31);
}

TEST(PrepareColorSide, SharpeningDarkensAThinLine) {
  Side s(32, 16, 255);
  for (int y = 0; y < 16; ++y) s.Dot(10, y)[0] = s.Dot(10, y)[1] = s.Dot(10, y)[2] = 100;
  // For a dot on the line the neighbours beside and diagonal to it are 255: (12 x 100 - 2 x 710 -
  // 1020 + 2) / 4 = -309, which is limited to -50.
  ASSERT_TRUE(render::PrepareColorSide(s.side, {}));
  // 100 - 50 = 50 dithers to 32 or 48; unsharpened it would be 80 or 96.
  for (int y = 1; y < 15; ++y)
    for (int c = 0; c < 3; ++c) EXPECT_TRUE(s.Dot(10, y)[c] == 32 || s.Dot(10, y)[c] == 48) << int(s.Dot(10, y)[c]);
  for (int y : {0, 15}) EXPECT_TRUE(s.Dot(10, y)[0] == 80 || s.Dot(10, y)[0] == 96);  // border: dither only
}

TEST(PrepareColorSide, CorrectionRunsPerChannelBeforeSharpening) {
  Side s(16, 16, 128);
  card::ColorCorrection cc{};
  cc.redIntensity = 100;   // red byte 128 -> 255
  cc.blueContrast = -100;  // blue byte -> 0
  // The side is flat, so sharpening changes nothing and each channel shows its curve followed by
  // the dither. Index 0 is blue and index 2 is red.
  ASSERT_TRUE(render::PrepareColorSide(s.side, cc));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      EXPECT_EQ(s.Dot(x, y)[0], 0);
      EXPECT_EQ(s.Dot(x, y)[2], 240);
      EXPECT_TRUE(s.Dot(x, y)[1] == 112 || s.Dot(x, y)[1] == 128);  // 128 = 7 x 17 + 9
    }
}

// The preparation written dot by dot as the method is described, to check the working version.
void ReferencePrepare(Side& s, const card::ColorCorrection& cc) {
  const int w = s.side.width, h = s.side.height;
  // The rows are ordered blue, green, red to match the byte order of a dot, so that c indexes
  // both.
  const int settings[3][2] = {{cc.blueIntensity, cc.blueContrast}, {cc.greenIntensity, cc.greenContrast},
                              {cc.redIntensity, cc.redContrast}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) s.Dot(x, y)[c] = static_cast<BYTE>(ColorCurve(s.Dot(x, y)[c], settings[c][0], settings[c][1]));
  // Sharpening must read neighbours as they were after correction. Reading from s would mix in
  // dots already dithered to the left and above.
  const std::vector<BYTE> corrected = s.bytes;
  auto at = [&](int x, int y, int c) { return int(corrected[(static_cast<std::size_t>(y) * w + x) * 3 + c]); };
  // The order of these loops is part of the result: each dithered byte takes the next random
  // value, so inner dots come first, row by row, and the border after them.
  for (int y = 1; y < h - 1; ++y)
    for (int x = 1; x < w - 1; ++x)
      for (int c = 0; c < 3; ++c) {
        const int a = at(x, y, c);
        const int n = at(x, y - 1, c) + at(x, y + 1, c) + at(x - 1, y, c) + at(x + 1, y, c);
        const int d = at(x - 1, y - 1, c) + at(x + 1, y - 1, c) + at(x - 1, y + 1, c) + at(x + 1, y + 1, c);
        // The sum is rounded by the + 2 and limited to 50 either way. With a = 130 and eight
        // neighbours of 120: (1560 - 960 - 480 + 2) / 4 = 30, giving 160.
        const int sharp = std::clamp((12 * a - 2 * n - d + 2) / 4, -50, 50);
        const int v = a + sharp;
        // Bytes that reach 0 or 255 are set directly and take no random value. Calling Quantize16
        // for them would shift the draws of later bytes.
        s.Dot(x, y)[c] = static_cast<BYTE>(v >= 255 ? 240 : v <= 0 ? 0 : render::Quantize16(v));
      }
  // The first and the last column (one column when the side is one dot wide), then the first and
  // the last row.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; x += std::max(1, w - 1))
      for (int c = 0; c < 3; ++c) s.Dot(x, y)[c] = static_cast<BYTE>(render::Quantize16(s.Dot(x, y)[c]));
  // x runs from 1 to w - 2 because the column pass has done the corners. A second dither could
  // change them: 240 = 14 x 17 + 2 may fall to 224.
  for (int y = 0; y < h; y += std::max(1, h - 1))
    for (int x = 1; x < w - 1; ++x)
      for (int c = 0; c < 3; ++c) s.Dot(x, y)[c] = static_cast<BYTE>(render::Quantize16(s.Dot(x, y)[c]));
}

// Every form of the sharpening and dither (portable; vector without and with the byte shuffle; 32 bytes
// a step; 64 with the expanding load) against the dot by dot method, each where the processor runs it.
struct PrepareForm {
  render::SharpenForm form;
  const char* name;
};
class PrepareBothForms : public ::testing::TestWithParam<PrepareForm> {
 protected:
  // GTEST_SKIP in SetUp keeps the test body from running, so a form is never called on a processor
  // that lacks it.
  void SetUp() override {
    if (!render::SharpenFormAvailable(GetParam().form)) GTEST_SKIP() << "not on this processor";
  }
  bool Prepare(const render::ColorSide& side, const card::ColorCorrection& cc) {
    return render::PrepareColorSide(side, cc, GetParam().form);
  }
};
INSTANTIATE_TEST_SUITE_P(Forms, PrepareBothForms,
                         ::testing::Values(PrepareForm{render::SharpenForm::kExpanded, "Expanded"},
                                           PrepareForm{render::SharpenForm::kWide, "Wide"},
                                           PrepareForm{render::SharpenForm::kShuffled, "Shuffled"},
                                           PrepareForm{render::SharpenForm::kVector, "Vector"},
                                           PrepareForm{render::SharpenForm::kPortable, "Portable"}),
                         [](const ::testing::TestParamInfo<PrepareForm>& info) { return info.param.name; });

TEST_P(PrepareBothForms, EqualsTheDotByDotMethodWithTheSameDraws) {
  std::mt19937 rng(9);
  for (int round = 0; round < 2; ++round) {
    Side fast(160, 48, 0), reference(160, 48, 0);
    for (std::size_t i = 0; i < fast.bytes.size(); ++i) fast.bytes[i] = reference.bytes[i] = static_cast<BYTE>(rng());
    card::ColorCorrection cc{};
    if (round == 1) cc = {0, 20, -30, 5, 0, 40, -60, 0};
    render::SetRandomState(777);
    ASSERT_TRUE(Prepare(fast.side, cc));
    // Equal states after both runs prove the same number of draws, which equal bytes alone would
    // not.
    const std::uint32_t after = render::RandomState();
    render::SetRandomState(777);
    ReferencePrepare(reference, cc);
    EXPECT_EQ(render::RandomState(), after);
    EXPECT_EQ(fast.bytes, reference.bytes) << "round " << round;
  }
}

// Shapes and pictures that take the other paths of the working version: rows too narrow or too few
// to sharpen, rows longer than a batch of random values, stretches that mix bytes that draw with
// bytes that do not (clear white and black next to mid-tones), rows with padding, and a random
// sequence that is about to need its next batch.
TEST_P(PrepareBothForms, EqualsTheDotByDotMethodOnEveryShape) {
  struct Case {
    int width, height;
    int picture;  // 0 random, 1 blocks of white and black among random, 2 nearly flat
    int drawnBefore;
  };
  const Case cases[] = {{1, 1, 0, 0},  {2, 5, 0, 0},    {5, 2, 1, 0},   {3, 3, 0, 0},     {17, 3, 1, 0},
                        {40, 9, 1, 8190}, {64, 12, 2, 4000}, {3000, 3, 1, 0}, {1024, 4, 0, 8191}};
  std::mt19937 rng(21);
  for (const Case& c : cases) {
    for (int padded = 0; padded < 2; ++padded) {
      const int delta = c.width * 3 + padded * 5;
      std::vector<BYTE> fast(static_cast<std::size_t>(delta) * c.height);
      for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width * 3; ++x) {
          BYTE v = static_cast<BYTE>(rng());
          // The blocks are 24 bytes (8 dots) wide and 2 rows high; even blocks are black and odd
          // ones white.
          if (c.picture == 1 && (x / 24 + y / 2) % 3 == 0) v = (x / 24) % 2 ? 255 : 0;
          if (c.picture == 2) v = static_cast<BYTE>(120 + rng() % 3);
          fast[static_cast<std::size_t>(y) * delta + x] = v;
        }
      // The reference has no row padding, so rows are copied one at a time and later compared the
      // same way.
      Side reference(c.width, c.height, 0);
      for (int y = 0; y < c.height; ++y)
        std::copy_n(fast.begin() + static_cast<std::ptrdiff_t>(y) * delta, c.width * 3, reference.Dot(0, y));
      // Keeps the bytes from before the run, since the padding holds zeros there and must hold the
      // same afterwards.
      const std::vector<BYTE> given = fast;
      const card::ColorCorrection cc{10, -20, 0, 30, -5, 0, 0, 0};
      render::SetRandomState(99);
      for (int i = 0; i < c.drawnBefore; ++i) render::NextRandom15();
      ASSERT_TRUE(Prepare({fast.data(), delta, c.width, c.height}, cc));
      const std::uint32_t after = render::RandomState();
      render::SetRandomState(99);
      for (int i = 0; i < c.drawnBefore; ++i) render::NextRandom15();
      ReferencePrepare(reference, cc);
      EXPECT_EQ(render::RandomState(), after) << c.width << "x" << c.height;
      for (int y = 0; y < c.height; ++y)
        ASSERT_TRUE(std::equal(reference.Dot(0, y), reference.Dot(0, y) + c.width * 3,
                               fast.begin() + static_cast<std::ptrdiff_t>(y) * delta))
            << c.width << "x" << c.height << " padded " << padded << " row " << y;
      // The padding after each row is no part of the side.
      for (int y = 0; y < c.height; ++y)
        for (int x = c.width * 3; x < delta; ++x) {
          const std::size_t at = static_cast<std::size_t>(y) * delta + x;
          ASSERT_EQ(fast[at], given[at]) << c.width << "x" << c.height << " row " << y << " padding " << x;
        }
    }
  }
}

TEST(Random15, BatchedDrawsKeepTheSequenceAndState) {
  render::SetRandomState(1);
  std::uint32_t x = 1;
  for (int i = 0; i < 5000; ++i) {
    x = x * 214013u + 2531011u;
    ASSERT_EQ(render::NextRandom15(), static_cast<int>((x >> 16) & 0x7FFF));
    // The reported state must belong to the value just handed out, even if the generator has
    // computed further values ahead.
    ASSERT_EQ(render::RandomState(), x);
  }
}

TEST(Separation, ValuesFromPreparedBytes) {
  const BYTE dot[3] = {16, 128, 240};
  // The four expectations follow from the distance to 255. Blue 16 gives yellow 239 / 8 = 29,
  // green 128 gives magenta 127 / 8 = 15, red 240 gives cyan 15 / 8 = 1, and the weighted black is
  // 10572 / 800 = 13.
  EXPECT_EQ(render::YellowValue(dot), 29);
  EXPECT_EQ(render::MagentaValue(dot), 15);
  EXPECT_EQ(render::CyanValue(dot), 1);
  EXPECT_EQ(render::DyeBlackValue(dot), ((255 - 128) * 59 + (255 - 16) * 11 + (255 - 240) * 30) / 800);
}

}  // namespace
