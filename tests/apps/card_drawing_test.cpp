// Elements drawn with the engine: where text ink lands for each alignment and fit, characters the
// document's font lacks, and bar code modules in whole dots.
#include "card_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "document_json.h"
#include "picture_drawing.h"
#include "text_measuring.h"

namespace cardprint {
namespace {

struct Ink {
  int left = kCardLong, top = kCardShort, right = -1, bottom = -1;  // right and bottom inclusive
  int dots = 0;
};

// A landscape card side drawn on a white 24-bit memory bitmap.
class DrawnCard {
 public:
  explicit DrawnCard(const std::string& elements) {
    std::string error;
    EXPECT_TRUE(ParseCardDocument(R"({"front": [)" + elements + "]}", "card.json", &doc_, &error)) << error;
    card::CardDevmode record{};
    record.dm.dmOrientation = kLandscape;
    PictureCache cache;
    prepared_ = PrepareCard(doc_, record, GdiTextMeasurer(), &cache, &card_, &error);
    error_ = error;
    if (!prepared_) return;
    dc_ = CreateCompatibleDC(nullptr);
    const BITMAPINFO info = TopDownDibInfo(kCardLong, kCardShort);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    EXPECT_NE(bitmap_, nullptr);
    previous_ = SelectObject(dc_, bitmap_);
    std::memset(bits_, 0xFF, static_cast<std::size_t>(Stride()) * kCardShort);
    EXPECT_TRUE(DrawSide(dc_, card_.sides[0], &error)) << error;
  }
  ~DrawnCard() {
    if (dc_ == nullptr) return;
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  bool prepared() const { return prepared_; }
  const std::string& error() const { return error_; }
  const PreparedCard& card() const { return card_; }

  // The dot's colour as 0xRRGGBB.
  unsigned Dot(int x, int y) const {
    const unsigned char* p = static_cast<const unsigned char*>(bits_) + y * Stride() + x * 3;
    return static_cast<unsigned>(p[2]) << 16 | static_cast<unsigned>(p[1]) << 8 | p[0];
  }

  Ink InkOf() const {
    Ink ink;
    const auto* rows = static_cast<const unsigned char*>(bits_);
    for (int y = 0; y < kCardShort; ++y)
      for (int x = 0; x < kCardLong; ++x) {
        const unsigned char* p = rows + y * Stride() + x * 3;
        if (p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF) continue;
        ++ink.dots;
        ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
      }
    return ink;
  }

 private:
  static int Stride() { return (kCardLong * 3 + 3) & ~3; }
  CardDocument doc_;
  PreparedCard card_;
  bool prepared_ = false;
  std::string error_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  void* bits_ = nullptr;
};

struct InkCase {
  const char* name;
  const char* element;
  Ink within;   // the ink stays inside (inclusive)
  Ink reaches;  // and comes at least this far out: left and top no further in, right and bottom no less
};

class TextInk : public ::testing::TestWithParam<InkCase> {};

TEST_P(TextInk, LandsWhereTheElementSays) {
  const InkCase& c = GetParam();
  DrawnCard drawn(c.element);
  ASSERT_TRUE(drawn.prepared()) << drawn.error();
  const Ink ink = drawn.InkOf();
  ASSERT_GT(ink.dots, 100) << c.name;
  SCOPED_TRACE(std::string(c.name) + ": ink from " + std::to_string(ink.left) + "," + std::to_string(ink.top) + " to " +
               std::to_string(ink.right) + "," + std::to_string(ink.bottom));
  EXPECT_GE(ink.left, c.within.left) << c.name;
  EXPECT_GE(ink.top, c.within.top) << c.name;
  EXPECT_LE(ink.right, c.within.right) << c.name;
  EXPECT_LE(ink.bottom, c.within.bottom) << c.name;
  EXPECT_LE(ink.left, c.reaches.left) << c.name;
  EXPECT_LE(ink.top, c.reaches.top) << c.name;
  EXPECT_GE(ink.right, c.reaches.right) << c.name;
  EXPECT_GE(ink.bottom, c.reaches.bottom) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextInk,
    ::testing::Values(
        InkCase{"left", R"({"type": "text", "x": 100, "y": 100, "text": "Ann Example", "size": 40})",
                {100, 100, 400, 150}, {106, 110, 300, 125}},
        InkCase{"center", R"({"type": "text", "x": 512, "y": 100, "text": "Ann Example", "size": 40, "align": "center"})",
                {380, 100, 644, 150}, {400, 110, 624, 125}},
        InkCase{"right", R"({"type": "text", "x": 900, "y": 100, "text": "Ann Example", "size": 40, "align": "right"})",
                {600, 100, 900, 150}, {700, 110, 894, 125}},
        InkCase{"bottom", R"({"type": "text", "x": 100, "y": 600, "text": "Ann", "size": 40, "valign": "bottom"})",
                {100, 540, 300, 600}, {106, 565, 150, 585}},
        InkCase{"middle", R"({"type": "text", "x": 100, "y": 320, "text": "Ann", "size": 40, "valign": "middle"})",
                {100, 290, 300, 350}, {106, 305, 150, 325}},
        // The quoted CSV value that used to run off the card: shrunk, it ends just inside the edge.
        InkCase{"shrunk", R"({"type": "text", "x": 400, "y": 210, "text": "Cy Placeholder, Jr.", "size": 64, "bold": true, "fit": "shrink"})",
                {400, 210, 1020, 290}, {410, 230, 960, 250}},
        InkCase{"wrapped", R"({"type": "text", "x": 100, "y": 100, "text": "Ann Example Bee", "size": 40, "maxWidth": 260, "fit": "wrap"})",
                {100, 100, 360, 250}, {106, 110, 200, 180}},
        InkCase{"clipped", R"({"type": "text", "x": 900, "y": 100, "text": "Ann Example", "size": 40, "fit": "clip", "maxWidth": 60})",
                {900, 100, 959, 150}, {906, 110, 959, 125}},
        InkCase{"Japanese from a fallback face", R"({"type": "text", "x": 100, "y": 100, "text": "\u5C71\u7530 \u82B1\u5B50", "size": 40})",
                {100, 100, 400, 150}, {106, 110, 250, 130}}),
    [](const ::testing::TestParamInfo<InkCase>& info) {
      std::string name;
      for (const char* p = info.param.name; *p != '\0'; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

// The text's own font has no Japanese: its missing-glyph box would be a hollow rectangle. The fallback
// face draws the characters themselves, and nothing is reported missing; a code point no font has is.
TEST(TextFonts, FallbackCharactersAreDrawnAndOnlyCharactersWithoutAnyFontAreTold) {
  DrawnCard name(R"({"type": "text", "x": 100, "y": 100, "text": "\u5C71", "size": 80})");
  DrawnCard box(R"({"type": "text", "x": 100, "y": 100, "text": "\uDBFF\uDFFD", "size": 80})");
  ASSERT_TRUE(name.prepared() && box.prepared());
  EXPECT_TRUE(name.card().warnings.empty());
  ASSERT_EQ(box.card().warnings.size(), 1u);
  EXPECT_EQ(box.card().warnings[0], "card.json: front[0] (text): no installed font has U+10FFFD, which print as empty boxes");
  const Ink kanji = name.InkOf(), notdef = box.InkOf();
  ASSERT_GT(notdef.dots, 0);
  EXPECT_GT(kanji.dots, notdef.dots * 5 / 4);  // 山 carries more ink than the hollow box
}

// Every module is a block of whole dots, pure black or pure white as the symbol says, and the quiet zone
// round the symbol is white: nothing is smoothed, nothing strays.
TEST(BarcodeModules, FillWholeDotsAndLeaveTheQuietZoneWhite) {
  for (const char* element : {
           R"({"type": "barcode", "symbology": "qr", "x": 10, "y": 10, "width": 333, "height": 301,
               "data": "QT-4217"})",
           R"({"type": "barcode", "symbology": "pdf417", "x": 350, "y": 10, "width": 660, "height": 250,
               "data": "4217"})",
           R"({"type": "barcode", "symbology": "ean13", "x": 10, "y": 400, "width": 407, "height": 200,
               "data": "590123412345"})",
           R"({"type": "barcode", "symbology": "code39", "x": 420, "y": 400, "width": 590, "height": 200, "module": 2,
               "data": "QT-4217"})"}) {
    SCOPED_TRACE(element);
    DrawnCard drawn(element);
    ASSERT_TRUE(drawn.prepared()) << drawn.error();
    const PreparedElement& p = drawn.card().sides[0].elements[0];
    const SymbolModules& symbol = p.symbol;
    const int m = p.moduleDots, right = p.barsLeft + symbol.columns * m, bottom = p.barsTop + symbol.rows * p.rowDots;
    ASSERT_GT(m, 1);
    int wrong = 0;
    for (int row = 0; row < symbol.rows; ++row)
      for (int column = 0; column < symbol.columns; ++column)
        for (int y = p.barsTop + row * p.rowDots; y < p.barsTop + (row + 1) * p.rowDots; ++y)
          for (int x = p.barsLeft + column * m; x < p.barsLeft + (column + 1) * m; ++x)
            wrong += drawn.Dot(x, y) != (symbol.Dark(row, column) ? 0x000000u : 0xFFFFFFu);
    EXPECT_EQ(wrong, 0);
    // Only the symbol's own dots carry ink; each of these symbols has dark modules along all four sides.
    const Ink ink = drawn.InkOf();
    EXPECT_EQ(ink.left, p.barsLeft);
    EXPECT_EQ(ink.top, p.barsTop);
    EXPECT_EQ(ink.right, right - 1);
    EXPECT_EQ(ink.bottom, bottom - 1);
  }
}

}  // namespace
}  // namespace cardprint
