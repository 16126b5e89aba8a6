/*
 * Checks which surface dot supplies each dot of a panel line, for every orientation and rotation.
 * A panel has 1024 lines of 640 dots. For colour, ColorDot turns the byte offset given by
 * ColorLineWalk back into coordinates; for black, Mono holds a one-bit side and returns the packed
 * bytes of a line. The eight-line routine is checked against the single-line one, which has tests
 * of its own.
 */
#include "render/scan_order.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using namespace render;

// Which surface dot (x, y) a line's dot d comes from, for a 24-bit surface.
struct DotPos {
  int x, y;
  bool operator==(const DotPos&) const = default;
};
DotPos ColorDot(bool portrait, bool rotated, long format, int line, int d) {
  const LONG delta = portrait ? 640 * 3 : 1024 * 3;
  const LineWalk w = ColorLineWalk(delta, !portrait, rotated, format, line);
  const std::ptrdiff_t at = w.base + d * w.step;
  return {static_cast<int>((at % delta) / 3), static_cast<int>(at / delta)};
}

TEST(ScanOrder, ColorLinesByOrientationAndRotation) {
  struct Case {
    bool portrait, rotated;
    long format;
    int line, dot;
    DotPos expected;
  } cases[] = {
      {false, false, 30, 0, 0, {1023, 0}},  {false, false, 30, 0, 639, {1023, 639}}, {false, false, 30, 1023, 5, {0, 5}},
      {false, true, 30, 0, 0, {0, 639}},    {false, true, 30, 7, 639, {7, 0}},       {true, false, 30, 0, 0, {639, 1023}},
      {true, false, 30, 1, 639, {0, 1022}}, {true, true, 30, 0, 0, {0, 0}},          {true, true, 30, 1023, 639, {639, 1023}},
      {true, false, 32, 0, 0, {639, 0}},    {true, true, 32, 0, 0, {0, 1023}},       {false, false, 32, 0, 0, {0, 0}},
      {false, true, 32, 0, 0, {1023, 639}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ColorDot(c.portrait, c.rotated, c.format, c.line, c.dot), c.expected)
        << c.portrait << c.rotated << " " << c.format << " line " << c.line << " dot " << c.dot;
}

TEST(ScanOrder, Format32SendsTheSameLinesInOppositeOrder) {
  for (bool portrait : {false, true})
    for (bool rotated : {false, true})
      for (int line : {0, 1, 500, 1023})
        for (int d : {0, 321, 639})
          EXPECT_EQ(ColorDot(portrait, rotated, 32, line, d), ColorDot(portrait, rotated, 30, 1023 - line, d));
}

struct Mono {
  // The initialisers run in the order in which the members are declared, so w, h and bits must
  // stay ahead of side. side points into bits, so a copied Mono would still refer to the dots of
  // the first one.
  Mono(bool portrait) : w(portrait ? 640 : 1024), h(portrait ? 1024 : 640), bits(w / 8 * h, 0xFF), side{bits.data(), w / 8, w, h} {}
  // Clearing a bit makes the dot black on the surface; in a finished line black is a set bit.
  void SetBlack(int x, int y) { bits[y * (w / 8) + x / 8] &= ~(0x80 >> (x % 8)); }
  std::vector<BYTE> Line(bool rotated, int k) {
    std::vector<BYTE> out(80);
    MonoLine(side, w == 1024, rotated, k, out.data());
    return out;
  }
  int w, h;
  std::vector<BYTE> bits;
  MonoSide side;
};

// Eight landscape lines at once are the lines one by one, on random dots and on white with a few black
// ones (whole white blocks among the rest), both rotations, every group.
TEST(ScanOrder, MonoLandscapeLinesByEightEqualTheLinesOneByOne) {
  for (const bool mostlyWhite : {false, true}) {
    Mono m(false);
    std::mt19937 rng(4);
    // In the mostly white case about one byte in 40 is random and the rest are 0xFF.
    for (BYTE& b : m.bits) b = mostlyWhite && rng() % 40 != 0 ? BYTE{0xFF} : static_cast<BYTE>(rng());
    for (bool rotated : {false, true}) {
      // Groups start at multiples of 8. The fill with 0xA5 makes bytes that were not written show
      // up as differences.
      for (int k = 0; k < 1024; k += 8) {
        BYTE group[8][kMonoLineBytes];
        std::memset(group, 0xA5, sizeof group);
        MonoLandscapeLines8(m.side, rotated, k, group);
        for (int t = 0; t < 8; ++t)
          ASSERT_EQ(std::vector<BYTE>(group[t], group[t] + kMonoLineBytes), m.Line(rotated, k + t))
              << "mostly white " << mostlyWhite << " rotated " << rotated << " line " << k + t;
      }
    }
  }
}

TEST(ScanOrder, MonoLandscapeFirstLineIsTheRightmostColumnTopDown) {
  Mono m(false);
  m.SetBlack(1023, 0);
  m.SetBlack(1023, 9);
  m.SetBlack(1022, 0);
  // Row 0 is dot 0, the top bit of byte 0. Row 9 is dot 9, so byte 1 with the mask 0x40.
  const std::vector<BYTE> line = m.Line(false, 0);
  EXPECT_EQ(line[0], 0x80);
  EXPECT_EQ(line[1], 0x40);
  EXPECT_EQ(m.Line(false, 1)[0], 0x80);
  // Rotated: line 1023 is the rightmost column read bottom-up.
  EXPECT_EQ(m.Line(true, 1023)[79], 0x01);
  EXPECT_EQ(m.Line(true, 1023)[78], 0x02);  // row 9 is dot 630
}

TEST(ScanOrder, MonoPortraitLinesAreRowsReversedUnlessRotated) {
  Mono m(true);
  m.SetBlack(0, 1023);
  m.SetBlack(9, 1023);
  const std::vector<BYTE> line = m.Line(false, 0);
  EXPECT_EQ(line[79], 0x01);  // column 0 is the last dot
  EXPECT_EQ(line[78], 0x02);  // column 9 is dot 630
  // Rotated, the bottom row is the last line and is read from the left, so columns 0 and 9 are
  // dots 0 and 9.
  const std::vector<BYTE> rotated = m.Line(true, 1023);
  EXPECT_EQ(rotated[0], 0x80);
  EXPECT_EQ(rotated[1], 0x40);
}

}  // namespace
