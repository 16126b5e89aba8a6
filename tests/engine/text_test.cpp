// Text objects, glyph sets and text drawn by the engine in pure colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/engine/engine_fixture.h"

namespace enginetest {
namespace {

class TextObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    font = host::CreateFontObject(Font(u"DejaVu Sans", -40));
    ASSERT_NE(font, nullptr);
  }
  void TearDown() override { host::DeleteFontObject(font); }

  STROBJ* Run(const std::u16string& text, POINTL origin, bool glyphs = false) {
    return host::CreateStringObject(font, text.data(), static_cast<ULONG>(text.size()), origin, glyphs);
  }

  FONTOBJ* font = nullptr;
};

TEST_F(TextObjects, GlyphSetStartsWithThePrintableRun) {
  FD_GLYPHSET* set = FONTOBJ_pfdg(font);
  ASSERT_NE(set, nullptr);
  ASSERT_GE(set->cRuns, 1u);
  const WCRUN& first = set->awcrun[0];
  EXPECT_EQ(first.wcLow, u' ');
  EXPECT_GE(first.cGlyphs, 0x7E - 0x20 + 1);  // space to tilde at least
  EXPECT_GE(set->cGlyphsSupported, first.cGlyphs);
  EXPECT_EQ(set->cjThis >= sizeof(FD_GLYPHSET), true);
  // The run's handles are the glyphs text objects carry.
  STROBJ* a = Run(u"A~", POINTL{0, 40});
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(first.phg['A' - first.wcLow], a->pgp[0].hg);
  EXPECT_EQ(first.phg['~' - first.wcLow], a->pgp[1].hg);
  EXPECT_EQ(FONTOBJ_pfdg(font), set);  // built once per font
  host::DeleteStringObject(a);
  SetLastError(12345);
  FONTOBJ foreign{};
  EXPECT_EQ(FONTOBJ_pfdg(&foreign), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(TextObjects, PlainRunCarriesCharactersAndPositions) {
  std::u16string text = u"~1ABC";
  STROBJ* run = Run(text, POINTL{10, 50});
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->cGlyphs, 5u);
  EXPECT_EQ(run->flAccel & SO_GLYPHINDEX_TEXTOUT, 0u);
  EXPECT_EQ(std::u16string(run->pwszOrg, run->cGlyphs), text);
  EXPECT_LT(run->rclBkGround.top, 50);
  EXPECT_GT(run->rclBkGround.bottom, 50);
  ULONG count = 0;
  GLYPHPOS* glyphs = nullptr;
  STROBJ_vEnumStart(run);
  EXPECT_FALSE(STROBJ_bEnum(run, &count, &glyphs));  // one batch, and it is the last
  ASSERT_EQ(count, 5u);
  EXPECT_EQ(glyphs[0].ptl.x, 10);
  EXPECT_EQ(glyphs[0].ptl.y, 50);
  for (ULONG i = 1; i < count; ++i) EXPECT_GT(glyphs[i].ptl.x, glyphs[i - 1].ptl.x);
  EXPECT_FALSE(STROBJ_bEnum(run, &count, &glyphs));
  EXPECT_EQ(count, 0u);
  host::DeleteStringObject(run);
}

TEST_F(TextObjects, GlyphIndexRunIsMarkedAndMapsBackThroughTheFirstRun) {
  FD_GLYPHSET* set = FONTOBJ_pfdg(font);
  const WCRUN& first = set->awcrun[0];
  std::u16string chars = u"~2;123?";
  std::u16string indices;
  for (char16_t c : chars) indices.push_back(static_cast<char16_t>(first.phg[c - first.wcLow]));
  STROBJ* run = Run(indices, POINTL{0, 40}, true);
  ASSERT_NE(run, nullptr);
  EXPECT_NE(run->flAccel & SO_GLYPHINDEX_TEXTOUT, 0u);
  std::u16string back;
  for (ULONG i = 0; i < run->cGlyphs; ++i) {
    for (USHORT k = 0; k < first.cGlyphs; ++k) {
      if (first.phg[k] == run->pgp[i].hg) {
        back.push_back(static_cast<char16_t>(first.wcLow + k));
        break;
      }
    }
  }
  EXPECT_EQ(back, chars);
  host::DeleteStringObject(run);
}

TEST_F(TextObjects, TextIsDrawnInPureColourOnBothFormats) {
  for (ULONG format : {BMF_24BPP, BMF_1BPP}) {
    Bitmap bitmap(format, 200, 60);
    STROBJ* run = Run(u"Quilo 42", POINTL{5, 45});
    BRUSHOBJ black = Solid(kBlack);
    ASSERT_TRUE(EngTextOut(bitmap.so(), run, font, nullptr, nullptr, nullptr, &black, nullptr, nullptr, kCopy));
    EXPECT_EQ(bitmap.Colors(), (std::set<ULONG>{kBlack, kWhite})) << format;
    int inked = bitmap.Count(kBlack);
    EXPECT_GT(inked, 300) << format;
    // The same run in white takes every dot back.
    BRUSHOBJ white = Solid(kWhite);
    ASSERT_TRUE(EngTextOut(bitmap.so(), run, font, nullptr, nullptr, nullptr, &white, nullptr, nullptr, kCopy));
    EXPECT_EQ(bitmap.Count(kBlack), 0) << format;
    host::DeleteStringObject(run);
  }
}

TEST_F(TextObjects, RedTextOverAnOpaqueBoxHasNoInBetweenColours) {
  Bitmap bitmap(BMF_24BPP, 200, 60);
  STROBJ* run = Run(u"Card", POINTL{5, 45});
  BRUSHOBJ red = Solid(kRed), blue = Solid(0xFF0000);
  RECTL box = run->rclBkGround;
  RECTL extra[2] = {RECTL{5, 50, 60, 52}, RECTL{0, 0, 0, 0}};
  ASSERT_TRUE(EngTextOut(bitmap.so(), run, font, nullptr, extra, &box, &red, &blue, nullptr, kCopy));
  EXPECT_EQ(bitmap.Colors(), (std::set<ULONG>{kRed, 0xFF0000u, kWhite}));
  EXPECT_EQ(bitmap.Count(kRed, &extra[0]), 55 * 2);  // the underline rectangle
  host::DeleteStringObject(run);
}

TEST_F(TextObjects, ClippedTextStaysInsideTheClip) {
  Bitmap bitmap(BMF_1BPP, 200, 60);
  STROBJ* run = Run(u"WWWWWW", POINTL{0, 45});
  Clip clip({RECTL{0, 0, 30, 60}});
  BRUSHOBJ black = Solid(kBlack);
  ASSERT_TRUE(EngTextOut(bitmap.so(), run, font, clip.pco, nullptr, nullptr, &black, nullptr, nullptr, kCopy));
  RECTL inside{0, 0, 30, 60};
  EXPECT_GT(bitmap.Count(kBlack), 0);
  EXPECT_EQ(bitmap.Count(kBlack), bitmap.Count(kBlack, &inside));
  host::DeleteStringObject(run);
}

// Fonts of one family, weight and slant share one loaded face whatever their size: each size must still
// draw at its own size however the others were used meanwhile, and outlive the fonts made before it.
TEST(FontFaces, EverySizeOfASharedFaceDrawsAtItsOwnSize) {
  const auto inked = [](FONTOBJ* font) {
    Bitmap bitmap(BMF_1BPP, 400, 120);
    const std::u16string text = u"Quilo";
    STROBJ* run = host::CreateStringObject(font, text.data(), static_cast<ULONG>(text.size()), POINTL{5, 100}, false);
    BRUSHOBJ black = Solid(kBlack);
    EXPECT_TRUE(EngTextOut(bitmap.so(), run, font, nullptr, nullptr, nullptr, &black, nullptr, nullptr, kCopy));
    host::DeleteStringObject(run);
    return bitmap.Count(kBlack);
  };
  FONTOBJ* small = host::CreateFontObject(Font(u"DejaVu Sans", -20));
  ASSERT_NE(small, nullptr);
  const int smallAlone = inked(small);
  FONTOBJ* large = host::CreateFontObject(Font(u"DejaVu Sans", -80));
  ASSERT_NE(large, nullptr);
  const int largeInk = inked(large);
  EXPECT_GT(largeInk, 8 * smallAlone);  // sixteen times the area, less the rounding of thin strokes
  EXPECT_EQ(inked(small), smallAlone);
  host::DeleteFontObject(small);
  EXPECT_EQ(inked(large), largeInk);
  FONTOBJ* again = host::CreateFontObject(Font(u"DejaVu Sans", -20));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(inked(again), smallAlone);
  EXPECT_NEAR(again->cxMax * 4.0, large->cxMax, 4.0);  // metrics of the size asked for, not of the face's last use
  host::DeleteFontObject(again);
  host::DeleteFontObject(large);
}

// Characters the font's face lacks take their glyphs from the fallback faces fontconfig offers: a
// Japanese name or an emoji leaves ink of its own, not the missing-glyph box.
TEST(FontFallback, CharactersTheFaceLacksDrawFromAFallbackFace) {
  FONTOBJ* font = host::CreateFontObject(Font(u"DejaVu Sans", -60));
  ASSERT_NE(font, nullptr);
  const auto dots = [&](const std::u16string& text, bool glyphIndices) {
    Bitmap bitmap(BMF_1BPP, 200, 90);
    STROBJ* run = host::CreateStringObject(font, text.data(), static_cast<ULONG>(text.size()), POINTL{10, 70},
                                           glyphIndices);
    EXPECT_NE(run, nullptr);
    BRUSHOBJ black = Solid(kBlack);
    EXPECT_TRUE(EngTextOut(bitmap.so(), run, font, nullptr, nullptr, nullptr, &black, nullptr, nullptr, kCopy));
    host::DeleteStringObject(run);
    std::vector<bool> out;
    for (LONG y = 0; y < 90; ++y)
      for (LONG x = 0; x < 200; ++x) out.push_back(bitmap.At(x, y) == kBlack);
    return out;
  };
  const std::vector<bool> box = dots(std::u16string(1, u'\0'), true);  // glyph 0, the missing-glyph box
  const auto inked = [](const std::vector<bool>& d) { return std::count(d.begin(), d.end(), true); };
  ASSERT_GT(inked(box), 50);
  struct Case {
    const char* name;
    std::u16string text;
  };
  const Case cases[] = {{"kanji", u"\u5C71"}, {"hiragana", u"\u3042"}, {"emoji (surrogate pair)", u"\U0001F98A"}};
  for (const Case& c : cases) {
    const std::vector<bool> drawn = dots(c.text, false);
    EXPECT_GT(inked(drawn), 50) << c.name;
    EXPECT_NE(drawn, box) << c.name;
    EXPECT_TRUE(host::CharactersWithoutFont(Font(u"DejaVu Sans", -60), c.text.data(),
                                            static_cast<ULONG>(c.text.size())).empty())
        << c.name;
  }
  // A surrogate pair keeps one glyph position per unit and its characters as given.
  const std::u16string pair = u"A\U0001F98AB";
  STROBJ* run = host::CreateStringObject(font, pair.data(), static_cast<ULONG>(pair.size()), POINTL{0, 70}, false);
  ASSERT_NE(run, nullptr);
  ASSERT_EQ(run->cGlyphs, 4u);
  EXPECT_EQ(std::u16string(run->pwszOrg, run->cGlyphs), pair);
  EXPECT_GT(run->pgp[2].ptl.x, run->pgp[1].ptl.x + 30);  // the emoji's own advance
  EXPECT_EQ(run->pgp[3].ptl.x, run->pgp[2].ptl.x);       // the low half takes no room of its own
  host::DeleteStringObject(run);
  // A variation selector that no face draws leaves no mark and takes no room.
  EXPECT_EQ(inked(dots(u"\uFE0F", false)), 0);
  host::DeleteFontObject(font);
}

// What no installed face can draw is told, each character once: it would print as the box.
TEST(FontFallback, CharactersWithoutAnyFontAreTold) {
  const std::u16string text = u"Ann \U0010FFFD\u5C71\U0010FFFD\uFE0F";
  EXPECT_EQ(host::CharactersWithoutFont(Font(u"DejaVu Sans", -40), text.data(), static_cast<ULONG>(text.size())),
            std::u32string(U"\U0010FFFD"));
}

}  // namespace
}  // namespace enginetest
