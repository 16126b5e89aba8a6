// Clip objects (what they enumerate and what they let through) and nearest-neighbour stretching.
#include <gtest/gtest.h>

#include "tests/engine/engine_fixture.h"

namespace enginetest {
namespace {

// Collects a whole enumeration and hands back the count from the start call separately, so a test
// can compare the two. The limit of 100 is well above what these clips hold.
std::vector<RECTL> Enumerate(CLIPOBJ* pco, ULONG direction, ULONG* counted) {
  *counted = CLIPOBJ_cEnumStart(pco, TRUE, CT_RECTANGLES, direction, 100);
  std::vector<RECTL> out;
  struct {
    ULONG c;
    RECTL rects[1];  // one at a time: the enumeration must carry on across calls
  } batch;
  // The call returns FALSE together with the last rectangles, so the batch is stored before the
  // result is tested; leaving the loop at once would lose the last one.
  BOOL more = TRUE;
  while (more) {
    more = CLIPOBJ_bEnum(pco, sizeof batch, reinterpret_cast<ULONG*>(&batch));
    for (ULONG i = 0; i < batch.c; ++i) out.push_back(batch.rects[i]);
  }
  return out;
}

// RECTL is a plain structure without a comparison of its own.
bool Same(const RECTL& a, const RECTL& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(Clipping, ComplexRegionEnumeratesInTheAskedOrder) {
  // The rectangles are given out of order on purpose, so returning them as they came would fail.
  // Bounds take the outermost edges: right 30 from the first, bottom 20 from the second.
  Clip clip({RECTL{20, 0, 30, 5}, RECTL{0, 10, 5, 20}, RECTL{0, 0, 5, 5}});
  ASSERT_EQ(clip.pco->iDComplexity, DC_COMPLEX);
  EXPECT_TRUE(Same(clip.pco->rclBounds, RECTL{0, 0, 30, 20}));
  ULONG counted = 0;
  std::vector<RECTL> down = Enumerate(clip.pco, CD_RIGHTDOWN, &counted);
  // Right and down means the upper band first and left to right within it: x 0 before x 20, then
  // the rectangle at y 10. Left and up gives exactly the reverse.
  EXPECT_EQ(counted, 3u);
  ASSERT_EQ(down.size(), 3u);
  EXPECT_TRUE(Same(down[0], RECTL{0, 0, 5, 5}));
  EXPECT_TRUE(Same(down[1], RECTL{20, 0, 30, 5}));
  EXPECT_TRUE(Same(down[2], RECTL{0, 10, 5, 20}));
  std::vector<RECTL> up = Enumerate(clip.pco, CD_LEFTUP, &counted);
  ASSERT_EQ(up.size(), 3u);
  EXPECT_TRUE(Same(up[0], RECTL{0, 10, 5, 20}));
  EXPECT_TRUE(Same(up[1], RECTL{20, 0, 30, 5}));
  // More rectangles than the limit: the count is unknown.
  EXPECT_EQ(CLIPOBJ_cEnumStart(clip.pco, TRUE, CT_RECTANGLES, CD_ANY, 2), 0xFFFFFFFFu);
}

// How the region is cut up is left open; only the total is checked. The squares share 5 by 5 dots,
// so pieces without overlap add up to 175. Overlapping pieces would give more, and drawing through
// them would touch dots twice.
TEST(Clipping, OverlappingRectanglesBecomeDisjointPieces) {
  Clip clip({RECTL{0, 0, 10, 10}, RECTL{5, 5, 15, 15}});
  ULONG counted = 0;
  std::vector<RECTL> pieces = Enumerate(clip.pco, CD_ANY, &counted);
  long area = 0;
  for (const RECTL& r : pieces) area += (r.right - r.left) * (r.bottom - r.top);
  EXPECT_EQ(area, 100 + 100 - 25);
}

// Expected counts include the cut at the edges of the 40 by 20 bitmap. The rectangle from -5 to 10
// leaves 10 by 10 dots, and the one from 30,10 to 50,30 also leaves 10 by 10, beside the 16 of the
// small square.
TEST(Clipping, DrawingStaysInsideEveryClipKind) {
  struct Case {
    const char* name;
    std::vector<RECTL> rects;
    int expected;
  } cases[] = {
      {"trivial", {}, 40 * 20},
      {"rect", {RECTL{-5, -5, 10, 10}}, 10 * 10},
      {"complex", {RECTL{0, 0, 4, 4}, RECTL{30, 10, 50, 30}}, 16 + 10 * 10},
  };
  for (const Case& c : cases) {
    for (ULONG format : {BMF_24BPP, BMF_1BPP}) {
      Bitmap bitmap(format, 40, 20);
      Clip clip(c.rects);
      BRUSHOBJ black = Solid(kBlack);
      ASSERT_TRUE(EngPaint(bitmap.so(), clip.pco, &black, nullptr, kCopy)) << c.name;
      EXPECT_EQ(bitmap.Count(kBlack), c.expected) << c.name << " format " << format;
      // Text, fills and blits honour it the same way.
      Path square({{0, 0}, {40, 0}, {40, 20}, {0, 20}}, true);
      // Back to white, or the black dots left by EngPaint would be counted and a fill that drew
      // nothing would pass.
      bitmap.Fill(0xFF);
      ASSERT_TRUE(EngFillPath(bitmap.so(), square.ppo, clip.pco, &black, nullptr, kCopy, 0)) << c.name;
      EXPECT_EQ(bitmap.Count(kBlack), c.expected) << c.name << " fill, format " << format;
    }
  }
}

TEST(Stretch, NearestNeighbourDoublesEachDot) {
  Bitmap source(BMF_24BPP, 2, 2);
  // A dot's bytes are stored blue, green, red, while At returns 0x00BBGGRR. Red is therefore the
  // third byte here and 0x0000FF in the expected table.
  BYTE* r0 = source.Row(0);
  BYTE* r1 = source.Row(1);
  // (0,0) red, (1,0) green, (0,1) blue, (1,1) black
  r0[0] = 0, r0[1] = 0, r0[2] = 255, r0[3] = 0, r0[4] = 255, r0[5] = 0;
  r1[0] = 255, r1[1] = 0, r1[2] = 0, r1[3] = 0, r1[4] = 0, r1[5] = 0;
  Bitmap target(BMF_24BPP, 4, 4);
  RECTL dest{0, 0, 4, 4}, src{0, 0, 2, 2};
  ASSERT_TRUE(EngStretchBlt(target.so(), source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &dest, &src, nullptr,
                            COLORONCOLOR));
  const ULONG expect[4][4] = {{kRed, kRed, 0x00FF00, 0x00FF00},
                              {kRed, kRed, 0x00FF00, 0x00FF00},
                              {0xFF0000, 0xFF0000, kBlack, kBlack},
                              {0xFF0000, 0xFF0000, kBlack, kBlack}};
  for (LONG y = 0; y < 4; ++y)
    for (LONG x = 0; x < 4; ++x) EXPECT_EQ(target.At(x, y), expect[y][x]) << x << "," << y;
}

// Each target dot covers two source dots, so the centre of dot x lies at 2x + 1. Taking the left
// edge instead would read dots 0, 2, 4 and 6 and give white, white, black, black.
TEST(Stretch, ShrinkPicksTheDotUnderEachCentreAndMirrors) {
  Bitmap source(BMF_1BPP, 8, 1);
  source.Row(0)[0] = 0xA5;  // 1010 0101: white black white black black white black white
  Bitmap target(BMF_1BPP, 4, 1);
  RECTL dest{0, 0, 4, 1}, src{0, 0, 8, 1};
  ASSERT_TRUE(EngStretchBlt(target.so(), source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &dest, &src, nullptr,
                            COLORONCOLOR));
  // Centres of the four dots fall on source dots 1, 3, 5, 7.
  EXPECT_EQ(target.At(0, 0), kBlack);
  EXPECT_EQ(target.At(1, 0), kBlack);
  EXPECT_EQ(target.At(2, 0), kWhite);
  EXPECT_EQ(target.At(3, 0), kWhite);
  // Left greater than right asks for a mirrored picture: the first dot now shows what the last one
  // did, and the other way round.
  RECTL mirrored{4, 0, 0, 1};
  ASSERT_TRUE(EngStretchBlt(target.so(), source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &mirrored, &src,
                            nullptr, COLORONCOLOR));
  EXPECT_EQ(target.At(0, 0), kWhite);
  EXPECT_EQ(target.At(3, 0), kBlack);
}

TEST(Stretch, OneBitPictureOntoColourWithClip) {
  Bitmap source(BMF_1BPP, 4, 4);
  // Clears the white that the constructor filled in, so each dot selects the first table entry.
  source.Fill(0x00);  // all index 0
  ULONG table[2] = {kRed, kWhite};
  XLATEOBJ* xlate = host::CreateTableXlate(table, 2);
  Bitmap target(BMF_24BPP, 16, 16);
  // Only the left half of the 16 by 16 target may change.
  Clip clip({RECTL{0, 0, 8, 16}});
  RECTL dest{0, 0, 16, 16}, src{0, 0, 4, 4};
  ASSERT_TRUE(EngStretchBlt(target.so(), source.so(), nullptr, clip.pco, xlate, nullptr, nullptr, &dest, &src, nullptr,
                            COLORONCOLOR));
  // Also requires the dots outside the rectangle to be white still, which proves the clip held.
  EXPECT_TRUE(target.ExactlyRect(kRed, RECTL{0, 0, 8, 16}));
  // The translation has no owner object here, unlike the bitmaps and the clip, so it is released
  // by hand after its last use.
  host::DeleteXlateObject(xlate);
}

}  // namespace
}  // namespace enginetest
