// The drawing punts on both surface formats: exactly the covered dots change, in pure colours.
#include <gtest/gtest.h>

#include "tests/engine/engine_fixture.h"

namespace enginetest {
namespace {

// Every test here runs once per format on a fresh 64 by 32 bitmap. Tests that don't call Fill
// first rely on that bitmap starting out white.
class PuntsOnFormat : public ::testing::TestWithParam<ULONG> {
 protected:
  Bitmap bitmap{GetParam(), 64, 32};
  SURFOBJ* so() { return bitmap.so(); }
};

// Right and bottom are exclusive, so the box covers columns 10 to 29 and rows 5 to 14, which is
// 200 dots.
const RECTL kBox{10, 5, 30, 15};

TEST_P(PuntsOnFormat, PaintBlackClearsExactlyTheClipDots) {
  Clip clip({kBox});
  ASSERT_EQ(clip.pco->iDComplexity, DC_RECT);
  BRUSHOBJ black = Solid(kBlack);
  ASSERT_TRUE(EngPaint(so(), clip.pco, &black, nullptr, kCopy));
  EXPECT_TRUE(bitmap.ExactlyRect(kBlack, kBox));
}

// Spans that start and end at every dot of a byte, within one byte and across several, in black on white and
// white on black: exactly their dots change.
TEST_P(PuntsOnFormat, PaintSpansChangeExactlyTheirDotsAtEveryByteEdge) {
  // Left edges 0 to 8 meet every bit position of a byte and the start of the next one. Right edges
  // run up to 26, so at one bit per dot the spans lie in one to four bytes.
  for (const bool whiteOnBlack : {false, true}) {
    for (LONG left = 0; left < 9; ++left) {
      for (LONG right = left + 1; right < 27; ++right) {
        SCOPED_TRACE(testing::Message() << "dots " << left << " to " << right << (whiteOnBlack ? " in white" : ""));
        // The background is the opposite of the ink, so every dot counted in the ink colour was
        // put there by this paint.
        bitmap.Fill(whiteOnBlack ? 0x00 : 0xFF);
        const RECTL box{left, 2, right, 4};
        Clip clip({box});
        BRUSHOBJ brush = Solid(whiteOnBlack ? kWhite : kBlack);
        ASSERT_TRUE(EngPaint(so(), clip.pco, &brush, nullptr, kCopy));
        const ULONG ink = whiteOnBlack ? kWhite : kBlack;
        // The box is two rows high: dots 7 to 9 must give 4. The count over the whole bitmap and
        // the count inside the box have to agree, which rules out dots laid outside it.
        ASSERT_EQ(bitmap.Count(ink), (right - left) * 2);
        ASSERT_EQ(bitmap.Count(ink, &box), (right - left) * 2);
      }
    }
  }
}

// A solid copy takes its own quick way over a shape's coverage; a raster operation with the same outcome
// (black AND the target, white OR the target) takes the general one. Both lay exactly the same dots, for
// shapes whose edges cut every eight dots of a row in every way.
TEST_P(PuntsOnFormat, SolidCopyLaysTheSameDotsAsTheGeneralWalk) {
  // A MIX carries the foreground operation in its low byte and the background operation in the
  // next; both are set alike here.
  constexpr MIX kMask = R2_MASKPEN | (R2_MASKPEN << 8), kMerge = R2_MERGEPEN | (R2_MERGEPEN << 8);
  for (const bool white : {false, true}) {
    // Nine shifts move the edges through all eight bit positions and once into the next byte.
    for (LONG shift = 0; shift < 9; ++shift) {
      SCOPED_TRACE(testing::Message() << (white ? "white" : "black") << " shapes moved by " << shift);
      // Both bitmaps start from the same fill and receive the same two shapes, so any difference
      // comes from the way they were filled.
      Bitmap general(GetParam(), 64, 32);
      bitmap.Fill(white ? 0x00 : 0xFF);
      general.Fill(white ? 0x00 : 0xFF);
      BRUSHOBJ brush = Solid(white ? kWhite : kBlack);
      Path triangle({{3 + shift, 2}, {60, 9 + shift}, {17, 30}}, true);
      Path thin({{20 + shift, 1}, {23 + shift, 1}, {45, 31}, {44, 31}}, true);
      for (Path* shape : {&triangle, &thin}) {
        ASSERT_TRUE(EngFillPath(so(), shape->ppo, nullptr, &brush, nullptr, kCopy, FP_WINDINGMODE));
        // White needs the OR and black the AND; swapped, the operation would leave the target as
        // it was and the bitmaps would differ.
        ASSERT_TRUE(EngFillPath(general.so(), shape->ppo, nullptr, &brush, nullptr, white ? kMerge : kMask, FP_WINDINGMODE));
      }
      for (LONG y = 0; y < 32; ++y)
        for (LONG x = 0; x < 64; ++x) ASSERT_EQ(bitmap.At(x, y), general.At(x, y)) << x << "," << y;
    }
  }
}

// Starts from an all-black bitmap, so equal counts of 200 inside the box and overall mean that no
// white landed elsewhere.
TEST_P(PuntsOnFormat, WhiteSetsWhatBlackCleared) {
  bitmap.Fill(0x00);
  Clip clip({kBox});
  BRUSHOBJ white = Solid(kWhite);
  ASSERT_TRUE(EngPaint(so(), clip.pco, &white, nullptr, kCopy));
  EXPECT_EQ(bitmap.Count(kWhite), 20 * 10);
  EXPECT_EQ(bitmap.Count(kWhite, &kBox), 20 * 10);
}

// An empty clip list gives a trivial clip, so the target rectangle alone limits the blit.
TEST_P(PuntsOnFormat, PatternBlitFillsTheTargetRectangle) {
  Clip trivial({});
  ASSERT_EQ(trivial.pco->iDComplexity, DC_TRIVIAL);
  BRUSHOBJ black = Solid(kBlack);
  RECTL target = kBox;
  // Both bytes of the ROP4 are the pattern copy F0, so foreground and background act alike and no
  // mask is needed.
  ASSERT_TRUE(EngBitBlt(so(), nullptr, nullptr, trivial.pco, nullptr, &target, nullptr, nullptr, &black, nullptr, 0xF0F0));
  EXPECT_TRUE(bitmap.ExactlyRect(kBlack, kBox));
}

// The corners lie at x 10 and 30 and at y 5 and 15, yet dots 30 and row 15 stay white: the right
// and bottom edges are left out.
TEST_P(PuntsOnFormat, FilledPathCoversItsInsideLeftAndTopInclusive) {
  Path path({{10, 5}, {30, 5}, {30, 15}, {10, 15}}, true);
  Clip trivial({});
  BRUSHOBJ black = Solid(kBlack);
  ASSERT_TRUE(EngFillPath(so(), path.ppo, trivial.pco, &black, nullptr, kCopy, FP_ALTERNATEMODE));
  EXPECT_TRUE(bitmap.ExactlyRect(kBlack, kBox));
}

TEST_P(PuntsOnFormat, CosmeticStrokeLeavesOutTheLastDot) {
  Path path({{2, 3}, {20, 3}}, false);
  BRUSHOBJ black = Solid(kBlack);
  // Without line attributes the stroke is one dot wide. From 2 to 20 it lays 18 dots, 2 to 19.
  ASSERT_TRUE(EngStrokePath(so(), path.ppo, nullptr, nullptr, &black, nullptr, nullptr, kCopy));
  EXPECT_TRUE(bitmap.ExactlyRect(kBlack, RECTL{2, 3, 20, 4}));
}

TEST_P(PuntsOnFormat, LineToDrawsOneDotWide) {
  BRUSHOBJ black = Solid(kBlack);
  ASSERT_TRUE(EngLineTo(so(), nullptr, &black, 5, 5, 5, 20, nullptr, kCopy));
  // Rows 5 to 19 are drawn, 15 dots; the end point at row 20 is left out here too.
  EXPECT_TRUE(bitmap.ExactlyRect(kBlack, RECTL{5, 5, 6, 20}));
  ASSERT_TRUE(EngLineTo(so(), nullptr, &black, 40, 2, 50, 12, nullptr, kCopy));
  // The second line runs from (40,2) towards (50,12) and lays 10 dots, again without its end, on
  // top of the 15 already there.
  EXPECT_EQ(bitmap.Count(kBlack), 15 + 10);  // a diagonal steps one dot per row
}

TEST_P(PuntsOnFormat, ShapesStayPureBlackWithoutGreyEdges) {
  Path triangle({{3, 2}, {60, 9}, {17, 30}}, true);
  BRUSHOBJ black = Solid(kBlack);
  ASSERT_TRUE(EngFillPath(so(), triangle.ppo, nullptr, &black, nullptr, kCopy, FP_WINDINGMODE));
  // The geometric flag makes elWidth count as a float width, so the e member is set. Round joins
  // and caps add curved edges, where smoothing would show as grey.
  LINEATTRS wide{};
  wide.fl = LA_GEOMETRIC;
  wide.iJoin = JOIN_ROUND;
  wide.iEndCap = ENDCAP_ROUND;
  wide.elWidth.e = 5.5f;
  wide.eMiterLimit = 10.0f;
  Path curve({{5, 28}, {30, 20}, {62, 30}}, false);
  ASSERT_TRUE(EngStrokePath(so(), curve.ppo, nullptr, nullptr, &black, nullptr, &wide, kCopy));
  EXPECT_EQ(bitmap.Colors(), (std::set<ULONG>{kBlack, kWhite}));
  EXPECT_GT(bitmap.Count(kBlack), 300);
}

TEST_P(PuntsOnFormat, HatchBrushPaintsItsLinesFromTheBrushOrigin) {
  BRUSHOBJ* hatch = host::CreateHatchBrushObject(HS_HORIZONTAL, kBlack, kWhite, false);
  ASSERT_NE(hatch, nullptr);
  // This colour value marks a brush that has no single solid colour.
  EXPECT_EQ(hatch->iSolidColor, 0xFFFFFFFFu);
  // The target starts black and the hatch lines are black too, so any white dot would mean that
  // the gaps between the lines had been painted.
  bitmap.Fill(0x00);
  Clip clip({RECTL{0, 0, 8, 16}});
  POINTL origin{0, 1};
  ASSERT_TRUE(EngPaint(so(), clip.pco, hatch, &origin, kCopy));
  // A transparent hatch touches only its line rows (pattern row 4 from the origin: rows 5 and 13).
  EXPECT_EQ(bitmap.Count(kWhite), 0);
  host::DeleteBrushObject(hatch);
  BRUSHOBJ* opaque = host::CreateHatchBrushObject(HS_HORIZONTAL, kBlack, kWhite, true);
  ASSERT_TRUE(EngPaint(so(), clip.pco, opaque, &origin, kCopy));
  // The opaque brush paints the gaps white as well. The origin moves pattern row 4 to row 5, and
  // the pattern repeats 8 rows later at 13.
  for (LONG y = 0; y < 16; ++y) EXPECT_EQ(bitmap.At(3, y), (y == 5 || y == 13) ? kBlack : kWhite) << y;
  host::DeleteBrushObject(opaque);
}

TEST_P(PuntsOnFormat, InvertingTheTargetFlipsColours) {
  Clip clip({kBox});
  BRUSHOBJ any = Solid(kBlack);
  // R2_NOT ignores the brush colour; the white dots in the box turn black because they are
  // inverted.
  ASSERT_TRUE(EngPaint(so(), clip.pco, &any, nullptr, R2_NOT | (R2_NOT << 8)));
  EXPECT_TRUE(bitmap.ExactlyRect(kBlack, kBox));
  RECTL box = kBox;
  // 0x5555 inverts the target in both bytes. With no brush, source or clip it flips the same box
  // back, which leaves the whole bitmap white.
  ASSERT_TRUE(EngBitBlt(so(), nullptr, nullptr, nullptr, nullptr, &box, nullptr, nullptr, nullptr, nullptr, 0x5555));
  EXPECT_EQ(bitmap.Colors(), std::set<ULONG>{kWhite});
}

TEST_P(PuntsOnFormat, ForeignObjectsAreRefusedWithoutDrawing) {
  // This path is built on the stack instead of by the engine, and must be refused with an error,
  // not walked.
  PATHOBJ foreign{0, 0};
  BRUSHOBJ black = Solid(kBlack);
  SetLastError(12345);
  EXPECT_FALSE(EngFillPath(so(), &foreign, nullptr, &black, nullptr, kCopy, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The brush claims to be a pattern but has nothing realised behind it, so there is no colour to
  // paint with.
  BRUSHOBJ pattern{0xFFFFFFFF, nullptr, 0};
  EXPECT_FALSE(EngPaint(so(), nullptr, &pattern, nullptr, kCopy));
  EXPECT_FALSE(EngPaint(nullptr, nullptr, &black, nullptr, kCopy));
  // The bitmap must still be fully white after all three refusals.
  EXPECT_EQ(bitmap.Colors(), std::set<ULONG>{kWhite});
}

// The corners are at 29 and 14, not 30 and 15. The fill leaves out its right and bottom edges, and
// the one-dot outline through column 29 and row 14 completes the box.
TEST_P(PuntsOnFormat, StrokeAndFillCoverTheOutlineAndInside) {
  Path path({{10, 5}, {29, 5}, {29, 14}, {10, 14}}, true);
  BRUSHOBJ black = Solid(kBlack);
  ASSERT_TRUE(EngStrokeAndFillPath(so(), path.ppo, nullptr, nullptr, &black, nullptr, &black, nullptr, kCopy,
                                   FP_WINDINGMODE));
  EXPECT_TRUE(bitmap.ExactlyRect(kBlack, kBox));
}

TEST_P(PuntsOnFormat, CopyAndStretchWithinTheFormat) {
  Bitmap source(GetParam(), 8, 4);
  Clip box({RECTL{2, 1, 4, 3}});
  BRUSHOBJ black = Solid(kBlack);
  ASSERT_TRUE(EngPaint(source.so(), box.pco, &black, nullptr, kCopy));
  // Source dot (2,1) lands at (22,11), as the whole 8 by 4 source is copied to (20,10).
  RECTL dest{20, 10, 28, 14};
  POINTL at{0, 0};
  ASSERT_TRUE(EngCopyBits(so(), source.so(), nullptr, nullptr, &dest, &at));
  EXPECT_TRUE(bitmap.ExactlyRect(kBlack, RECTL{22, 11, 24, 13}));
  // Cleared so that the box from the first copy does not count in the next check.
  bitmap.Fill(0xFF);
  RECTL twice{0, 0, 16, 8}, all{0, 0, 8, 4};
  ASSERT_TRUE(EngStretchBlt(so(), source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &twice, &all, nullptr,
                            COLORONCOLOR));
  // At twice the size the source box 2..4 by 1..3 becomes 4..8 by 2..6, with no mixed colours at
  // its edges.
  EXPECT_TRUE(bitmap.ExactlyRect(kBlack, RECTL{4, 2, 8, 6}));
}

// The destination asks for 36 by 36 dots but the source has 6 by 6 left from (2,2), so the copy
// ends at 10 each way. The clip reaches down to row 12 and cuts nothing further.
TEST_P(PuntsOnFormat, CopyTakesOnlyWhatTheSourceHasInsideTheClip) {
  Bitmap source(GetParam(), 8, 8);
  source.Fill(0x00);
  Clip clip({RECTL{0, 0, 64, 12}});
  RECTL dest{4, 4, 40, 40};
  POINTL at{2, 2};  // six dots of source remain each way
  ASSERT_TRUE(EngCopyBits(so(), source.so(), clip.pco, nullptr, &dest, &at));
  EXPECT_TRUE(bitmap.ExactlyRect(kBlack, RECTL{4, 4, 10, 10}));
}

// The generator gives each run a readable suffix, Bgr24 or Mono1, in place of a bare number.
INSTANTIATE_TEST_SUITE_P(Formats, PuntsOnFormat, ::testing::Values(BMF_24BPP, BMF_1BPP),
                         [](const ::testing::TestParamInfo<ULONG>& info) {
                           return info.param == BMF_24BPP ? std::string("Bgr24") : std::string("Mono1");
                         });

TEST(PuntsOnColour, RedFillIsBlueGreenRedBytes) {
  Bitmap bitmap(BMF_24BPP, 64, 32);
  Path path({{10, 5}, {30, 5}, {30, 15}, {10, 15}}, true);
  BRUSHOBJ red = Solid(kRed);
  ASSERT_TRUE(EngFillPath(bitmap.so(), path.ppo, nullptr, &red, nullptr, kCopy, FP_ALTERNATEMODE));
  // Dot (12,7) lies inside the filled box; each dot takes three bytes, so it starts at byte 36 of
  // its row.
  const BYTE* dot = bitmap.Row(7) + 12 * 3;
  EXPECT_EQ(dot[0], 0);
  EXPECT_EQ(dot[1], 0);
  EXPECT_EQ(dot[2], 255);
  EXPECT_TRUE(bitmap.ExactlyRect(kRed, kBox));
}

TEST(PuntsOnColour, StrokeLiesOverTheFill) {
  Bitmap bitmap(BMF_24BPP, 64, 32);
  Path path({{10, 5}, {29, 5}, {29, 14}, {10, 14}}, true);
  BRUSHOBJ black = Solid(kBlack), red = Solid(kRed);
  ASSERT_TRUE(EngStrokeAndFillPath(bitmap.so(), path.ppo, nullptr, nullptr, &black, nullptr, &red, nullptr, kCopy,
                                   FP_ALTERNATEMODE));
  EXPECT_EQ(bitmap.Colors(), (std::set<ULONG>{kBlack, kRed, kWhite}));
  // Two full rows of 20 and the 8 remaining dots of two columns make 56 black dots. With the 144
  // red ones inside they add up to the 200 of the box.
  EXPECT_EQ(bitmap.Count(kBlack), 2 * 20 + 2 * 8);  // the outline through the outermost dots
  EXPECT_EQ(bitmap.Count(kRed), 18 * 8);
}

TEST(PuntsBlit, MaskChoosesBetweenTheTwoOperations) {
  Bitmap target(BMF_24BPP, 8, 1);
  Bitmap mask(BMF_1BPP, 8, 1);
  // The highest bit is the leftmost dot, so F0 sets dots 0 to 3.
  mask.Row(0)[0] = 0xF0;  // the left half takes the foreground operation
  BRUSHOBJ red = Solid(kRed);
  RECTL all{0, 0, 8, 1};
  POINTL at{0, 0};
  // Foreground pattern copy, background leaves the target alone.
  ASSERT_TRUE(EngBitBlt(target.so(), nullptr, mask.so(), nullptr, nullptr, &all, nullptr, &at, &red, nullptr, 0xAAF0));
  for (LONG x = 0; x < 8; ++x) EXPECT_EQ(target.At(x, 0), x < 4 ? kRed : kWhite) << x;
  SetLastError(12345);
  // The two bytes of 0xAAF0 differ, and without a mask nothing says which one applies to a dot, so
  // the call must fail.
  EXPECT_FALSE(EngBitBlt(target.so(), nullptr, nullptr, nullptr, nullptr, &all, nullptr, nullptr, &red, nullptr, 0xAAF0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(PuntsLines, FarOffLinesAreCutToTheSurface) {
  Bitmap bitmap(BMF_1BPP, 64, 32);
  BRUSHOBJ black = Solid(kBlack);
  // Far beyond both edges: only the visible dots are stepped, and the row is whole.
  ASSERT_TRUE(EngLineTo(bitmap.so(), nullptr, &black, -60000000, 10, 60000000, 10, nullptr, kCopy));
  EXPECT_TRUE(bitmap.ExactlyRect(kBlack, RECTL{0, 10, 64, 11}));
  bitmap.Fill(0xFF);
  ASSERT_TRUE(EngLineTo(bitmap.so(), nullptr, &black, 5, -60000000, 5, 20, nullptr, kCopy));
  EXPECT_TRUE(bitmap.ExactlyRect(kBlack, RECTL{5, 0, 6, 20}));  // still without its last dot
}

TEST(PuntsPaths, PathsBeyondTheRasterisersReachAreRefused) {
  Bitmap bitmap(BMF_24BPP, 16, 16);
  // One corner lies ten million dots to the right, while the corner at the origin is still on the
  // surface.
  Path far({{0, 0}, {10000000, 0}, {0, 10}}, true);
  BRUSHOBJ black = Solid(kBlack);
  SetLastError(12345);
  // The fill must be refused as a whole: the part near the origin that would be visible is not
  // drawn either.
  EXPECT_FALSE(EngFillPath(bitmap.so(), far.ppo, nullptr, &black, nullptr, kCopy, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(bitmap.Colors(), std::set<ULONG>{kWhite});
  // One-dot lines are stepped by the engine itself and take any distance.
  EXPECT_TRUE(EngStrokePath(bitmap.so(), far.ppo, nullptr, nullptr, &black, nullptr, nullptr, kCopy));
  EXPECT_GT(bitmap.Count(kBlack), 0);
  // A wide pen with an outsized miter limit still strokes what lies on the surface.
  Path near({{2, 8}, {14, 8}}, false);
  LINEATTRS attrs{};
  attrs.fl = LA_GEOMETRIC;
  attrs.elWidth.e = 3.0f;
  attrs.eMiterLimit = 1.0e30f;
  // Cleared so that the dots of the stroke before cannot satisfy the check at (8,8), the middle of
  // the new line.
  bitmap.Fill(0xFF);
  EXPECT_TRUE(EngStrokePath(bitmap.so(), near.ppo, nullptr, nullptr, &black, nullptr, &attrs, kCopy));
  EXPECT_EQ(bitmap.At(8, 8), kBlack);
}

TEST(PuntsOnMono, ColoursMapByBrightness) {
  Bitmap bitmap(BMF_1BPP, 16, 4);
  Clip left({RECTL{0, 0, 8, 4}});
  // Colours hold red in the low byte, so 0x00FFFF is red plus green.
  BRUSHOBJ red = Solid(kRed), yellow = Solid(0x00FFFF);
  ASSERT_TRUE(EngPaint(bitmap.so(), left.pco, &red, nullptr, kCopy));
  EXPECT_EQ(bitmap.Count(kBlack), 32);  // dark red prints
  // Painting over the same 32 dots has to turn them white again, not merely leave them alone.
  ASSERT_TRUE(EngPaint(bitmap.so(), left.pco, &yellow, nullptr, kCopy));
  EXPECT_EQ(bitmap.Count(kBlack), 0);  // light yellow does not
}

TEST(PuntsBlit, OneBitSourceGoesThroughItsColourTable) {
  Bitmap source(BMF_1BPP, 8, 2);
  source.Row(0)[0] = 0x0F;  // dots 0..3 index 0, dots 4..7 index 1
  source.Row(1)[0] = 0xF0;
  Bitmap target(BMF_24BPP, 8, 2);
  // Index 0 becomes red and index 1 green. The two source rows are mirror images, so the four
  // corner checks would catch swapped entries as well as swapped rows.
  ULONG table[2] = {kRed, 0x00FF00};
  XLATEOBJ* xlate = host::CreateTableXlate(table, 2);
  RECTL dest{0, 0, 8, 2};
  POINTL at{0, 0};
  ASSERT_TRUE(EngCopyBits(target.so(), source.so(), nullptr, xlate, &dest, &at));
  EXPECT_EQ(target.At(0, 0), kRed);
  EXPECT_EQ(target.At(7, 0), 0x00FF00u);
  EXPECT_EQ(target.At(0, 1), 0x00FF00u);
  EXPECT_EQ(target.At(7, 1), kRed);
  host::DeleteXlateObject(xlate);
}

TEST(PuntsBlit, CopyBetweenFormatsKeepsBlackAndWhite) {
  Bitmap colour(BMF_24BPP, 16, 4);
  Clip box({RECTL{2, 1, 6, 3}});
  BRUSHOBJ black = Solid(kBlack);
  ASSERT_TRUE(EngPaint(colour.so(), box.pco, &black, nullptr, kCopy));
  Bitmap mono(BMF_1BPP, 16, 4);
  RECTL dest{0, 0, 16, 4};
  POINTL at{0, 0};
  // No colour translation is given, so black and white must come through the format change on
  // their own.
  ASSERT_TRUE(EngCopyBits(mono.so(), colour.so(), nullptr, nullptr, &dest, &at));
  EXPECT_TRUE(mono.ExactlyRect(kBlack, RECTL{2, 1, 6, 3}));
  // Overlapping copy within one bitmap reads the source first.
  RECTL shifted{4, 0, 16, 4};
  // Dots 0 to 11 move to 4 to 15. The old box at 2..5 keeps columns 2 and 3, 4 dots over its two
  // rows, and its copy adds 8. Copying in place from left to right would read dots that had
  // already been overwritten.
  ASSERT_TRUE(EngCopyBits(mono.so(), mono.so(), nullptr, nullptr, &shifted, &at));
  EXPECT_EQ(mono.Count(kBlack), 4 + 8);  // the left half of the old box stays, the copy lands at 6..9
}

}  // namespace
}  // namespace enginetest
