// Where each drawing call goes for every black panel use, on sides that take black from drawing
// and on sides that do not.
#include "render/black_tracking.h"

#include <gtest/gtest.h>

#include "job_fixture.h"

namespace render_test {
namespace {

using render::BlackRoute;
using render::BlackRules;

// The brush carries just a solid colour, in COLORREF order, so 0x0000FF is red. The DDI marks a
// brush without a solid colour by 0xFFFFFFFF in the same member, and the pattern brush in the
// route test is made that way.
BRUSHOBJ Solid(ULONG color) { return BRUSHOBJ{color, nullptr, 0}; }

TEST(BlackRules, FollowTheSideAndTheSettings) {
  JobFixture f;
  f.settings().ribbonType = card::kRibbonYMCKO;
  f.pdev().pageCount = 1;
  const struct {
    WORD blackPanel, blackBitmap;
    bool use, bitmaps;
  } cases[] = {{0, 1, false, false}, {1, 1, true, false}, {2, 1, true, false}, {3, 0, true, false}, {3, 1, true, true}};
  // redirects stays true for blackPanel 0, although use is false: a side can have a black panel to
  // keep clear without taking drawing on it. bitmaps needs both blackPanel 3 and blackBitmap 1;
  // blackPanel 2 with blackBitmap 1 still gives false.
  for (const auto& c : cases) {
    f.settings().blackPanel = c.blackPanel;
    f.settings().blackBitmap = c.blackBitmap;
    const BlackRules r = render::BlackRulesOf(f.pdev());
    EXPECT_TRUE(r.redirects);
    EXPECT_EQ(r.use, c.use) << c.blackPanel;
    EXPECT_EQ(r.bitmaps, c.bitmaps) << c.blackPanel << " " << c.blackBitmap;
  }
  // A YMCKO two-sided plan 0 front takes no black from drawing; its back is converted whole.
  f.settings().printBothSides = 1;
  f.settings().panelPlan = 0;
  EXPECT_FALSE(render::BlackRulesOf(f.pdev()).redirects);
  f.settings().panelPlan = 1;
  // These changes build on one another. With both sides printed, plan 1 and page 2 the side
  // redirects; changing nothing but the ribbon to YMC then turns redirects off.
  f.pdev().pageCount = 2;
  EXPECT_TRUE(render::BlackRulesOf(f.pdev()).redirects);
  f.settings().ribbonType = card::kRibbonYMC;
  EXPECT_FALSE(render::BlackRulesOf(f.pdev()).redirects);
}

TEST(BlackRoutes, EveryHookForEveryRule) {
  const BRUSHOBJ black = Solid(0), white = Solid(0xFFFFFF), red = Solid(0x0000FF), pattern = Solid(0xFFFFFFFF);
  SURFOBJ oneBit{}, colour{};
  oneBit.iBitmapFormat = BMF_1BPP;
  colour.iBitmapFormat = BMF_24BPP;
  // The members are redirects, use and bitmaps, in that order. off keeps use and bitmaps true on
  // purpose, so its expectations show that a false redirects overrides both.
  const BlackRules off{false, true, true}, notUsed{true, false, false}, text{true, true, false},
      pictures{true, true, true};

  // Lines, paths, text: solid black to the black panel when it takes drawing.
  EXPECT_EQ(render::PathRoute(text, &black), BlackRoute::kBlack);
  EXPECT_EQ(render::PathRoute(text, &red), BlackRoute::kColor);
  EXPECT_EQ(render::PathRoute(text, &pattern), BlackRoute::kColor);
  EXPECT_EQ(render::PathRoute(text, nullptr), BlackRoute::kColor);
  EXPECT_EQ(render::PathRoute(notUsed, &black), BlackRoute::kColor);
  EXPECT_EQ(render::PathRoute(off, &black), BlackRoute::kColor);
  EXPECT_EQ(render::TextRoute(text, &black), BlackRoute::kBlack);
  // Coloured text is drawn in colour and then again in white on the black panel. Without the
  // second step black laid down earlier would print through the new letters.
  EXPECT_EQ(render::TextRoute(text, &red), BlackRoute::kColorThenWhiteBlack);
  EXPECT_EQ(render::TextRoute(notUsed, &red), BlackRoute::kColor);
  EXPECT_EQ(render::TextRoute(off, &black), BlackRoute::kColor);

  // White paint clears the black panel on redirecting sides, even when the panel takes no drawing.
  EXPECT_EQ(render::PaintRoute(notUsed, &white), BlackRoute::kBlackThenColor);
  EXPECT_EQ(render::PaintRoute(text, &white), BlackRoute::kBlackThenColor);
  EXPECT_EQ(render::PaintRoute(text, &black), BlackRoute::kBlack);
  EXPECT_EQ(render::PaintRoute(notUsed, &black), BlackRoute::kColor);
  EXPECT_EQ(render::PaintRoute(text, &red), BlackRoute::kColor);
  EXPECT_EQ(render::PaintRoute(off, &white), BlackRoute::kColor);

  // Pictures: only "Except in Color Picture" with black bitmaps sends them to the black panel.
  EXPECT_EQ(render::BitBltRoute(pictures, &black, &colour), BlackRoute::kBlack);
  EXPECT_EQ(render::BitBltRoute(pictures, &red, &colour), BlackRoute::kColorThenWhiteBlack);
  EXPECT_EQ(render::BitBltRoute(pictures, &red, nullptr), BlackRoute::kColorThenWhiteBlack);
  // For BitBlt the brush chooses the route, not the depth of the source: with no brush even a
  // one-bit source stays in colour.
  EXPECT_EQ(render::BitBltRoute(pictures, nullptr, &oneBit), BlackRoute::kColor);
  EXPECT_EQ(render::BitBltRoute(text, &black, nullptr), BlackRoute::kColor);
  EXPECT_EQ(render::CopyBitsRoute(pictures, &oneBit), BlackRoute::kBlack);
  EXPECT_EQ(render::CopyBitsRoute(pictures, &colour), BlackRoute::kWhitePaintThenColor);
  EXPECT_EQ(render::CopyBitsRoute(text, &oneBit), BlackRoute::kWhitePaintThenColor);
  // CopyBits keeps the white paint even on a side that does not redirect, whereas StretchBlt with
  // the same rules goes to colour alone.
  EXPECT_EQ(render::CopyBitsRoute(off, &colour), BlackRoute::kWhitePaintThenColor);
  EXPECT_EQ(render::StretchBltRoute(pictures, &oneBit), BlackRoute::kBlack);
  EXPECT_EQ(render::StretchBltRoute(pictures, &colour), BlackRoute::kColorThenWhitePaint);
  EXPECT_EQ(render::StretchBltRoute(text, &oneBit), BlackRoute::kColorThenWhitePaint);
  EXPECT_EQ(render::StretchBltRoute(notUsed, &colour), BlackRoute::kColor);
  EXPECT_EQ(render::StretchBltRoute(off, &colour), BlackRoute::kColor);
}

TEST(BlackRoutes, RepeatedBlitOfAPictureClearsInsteadOfCopying) {
  // A ROP4 holds two ROP3 codes, one a byte. Codes that read a source, such as 0xCC (copy) and
  // 0x88 (and), would bring the picture onto the black panel, so they turn into a pattern copy
  // with the white brush.
  EXPECT_EQ(render::WhiteBlitRop(0xF0F0), 0xF0F0u);  // pattern copy keeps the white brush
  EXPECT_EQ(render::WhiteBlitRop(0x5A5A), 0x5A5Au);  // pattern and destination only
  EXPECT_EQ(render::WhiteBlitRop(0xCCCC), render::kPatCopyRop4);
  EXPECT_EQ(render::WhiteBlitRop(0x8888), render::kPatCopyRop4);
}

TEST(WhiteArea, TrivialOrMissingClipBecomesTheDestination) {
  const RECTL dest{30, 40, 10, 20};  // mirrored rectangles are normalised
  render::WhiteArea a;
  render::WhiteAreaOf(nullptr, &dest, &a);
  ASSERT_EQ(a.clip, &a.local);
  EXPECT_EQ(a.local.iDComplexity, DC_RECT);
  EXPECT_EQ(a.local.rclBounds.left, 10);
  EXPECT_EQ(a.local.rclBounds.top, 20);
  EXPECT_EQ(a.local.rclBounds.right, 30);
  EXPECT_EQ(a.local.rclBounds.bottom, 40);
  CLIPOBJ rect{};
  rect.iDComplexity = DC_RECT;
  // The result is the overlap of the clip with the normalised destination (10, 20, 30, 40): left
  // max(0, 10) = 10, top max(25, 20) = 25, right min(15, 30) = 15, bottom min(100, 40) = 40.
  rect.rclBounds = RECTL{0, 25, 15, 100};
  render::WhiteAreaOf(&rect, &dest, &a);
  EXPECT_EQ(a.local.rclBounds.left, 10);
  EXPECT_EQ(a.local.rclBounds.top, 25);
  EXPECT_EQ(a.local.rclBounds.right, 15);
  EXPECT_EQ(a.local.rclBounds.bottom, 40);
  CLIPOBJ complex{};
  // A complex clip is handed on by pointer instead of being reduced to a rectangle, so it has to
  // outlive the WhiteArea that refers to it.
  complex.iDComplexity = DC_COMPLEX;
  render::WhiteAreaOf(&complex, &dest, &a);
  EXPECT_EQ(a.clip, &complex);
}

}  // namespace
}  // namespace render_test
