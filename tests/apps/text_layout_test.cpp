// Text elements in their room, measured with a fixed advance (six tenths of the size per character,
// lines a quarter taller than the size) on a landscape card of 1024 by 640 dots.
#include "text_layout.h"

#include <gtest/gtest.h>

#include "card_preparation.h"
#include "document_json.h"
#include "fixed_measurer.h"

namespace cardprint {
namespace {

// One row of the table: the JSON fields go in, and either a size with its lines and clip or a
// refusal comes out. A size of 0 selects the refusal checks, and then lines and clip are not
// compared.
struct LayoutCase {
  const char* name;
  std::string fields;                 // the text element's fields after type
  int size;                           // the size drawn at; 0: refused
  std::vector<TextLine> lines;        // or, when refused, none
  std::optional<TextBox> clip;
  std::string refusal = "";           // part of the message when refused
};

// Wraps the fields in a one-element front side and parses it as a real document, so defaults such
// as size 40 come from the parser. The fields are raw strings, so a \n in them is a JSON escape
// that the parser turns into a line break. A failed parse is recorded without stopping the test,
// hence the empty element when there are no sides.
Element TextElement(const std::string& fields) {
  CardDocument doc;
  std::string error;
  EXPECT_TRUE(ParseCardDocument(R"({"front": [{"type": "text", )" + fields + "}]}", "card.json", &doc, &error))
      << error;
  return doc.sides.empty() ? Element{} : doc.sides[0].elements[0];
}

class TextLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(TextLayouts, PlaceShrinkWrapClipOrRefuse) {
  const LayoutCase& c = GetParam();
  const Element e = TextElement(c.fields);
  // Each unit of the text is widened by itself with no UTF-8 decoding, so rows whose lines are
  // compared must stay ASCII.
  std::u16string text(e.text.begin(), e.text.end());
  TextLayout layout;
  std::string error;
  const bool laidOut = LayOutText(e, text, kCardLong, kCardShort, FixedMeasurer(), "card.json: front[0] (text)",
                                  &layout, &error);
  // A refusal must carry the caller's location prefix as well as the reason, so that a person can
  // find the element in the document.
  if (c.size == 0) {
    ASSERT_FALSE(laidOut) << c.name;
    EXPECT_NE(error.find("card.json: front[0] (text): "), std::string::npos) << error;
    EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
    return;
  }
  ASSERT_TRUE(laidOut) << c.name << ": " << error;
  EXPECT_EQ(layout.size, c.size) << c.name;
  EXPECT_EQ(layout.lines, c.lines) << c.name;
  EXPECT_EQ(layout.clip, c.clip) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextLayouts,
    ::testing::Values(
        LayoutCase{"fits as given", R"("x": 100, "y": 100, "text": "Ann")", 40, {{u"Ann", 100, 100}}, {}},
        LayoutCase{"centred on x", R"("x": 512, "y": 100, "text": "Ann", "align": "center")", 40,
                   {{u"Ann", 476, 100}}, {}},
        LayoutCase{"ending at x", R"("x": 900, "y": 100, "text": "Ann", "align": "right")", 40,
                   {{u"Ann", 828, 100}}, {}},
        LayoutCase{"middle at y", R"("x": 0, "y": 320, "text": "Ann", "valign": "middle")", 40, {{u"Ann", 0, 295}}, {}},
        LayoutCase{"bottom at y", R"("x": 0, "y": 600, "text": "A\nB", "valign": "bottom")", 40,
                   {{u"A", 0, 500}, {u"B", 0, 550}}, {}},
        LayoutCase{"shrunk to the card's edge", R"("x": 400, "y": 100, "text": "Cy Placeholder, Jr. and others", "fit": "shrink")",
                   34, {{u"Cy Placeholder, Jr. and others", 400, 100}}, {}},
        LayoutCase{"shrunk into its box", R"("x": 100, "y": 100, "text": "0123456789", "size": 64, "maxWidth": 300, "fit": "shrink")",
                   50, {{u"0123456789", 100, 100}}, {}},
        LayoutCase{"a field shrinks by default", R"("x": 400, "y": 100, "text": "{{name}}, {{name}} {{name}}")", 38,
                   {{u"{{name}}, {{name}} {{name}}", 400, 100}}, {}},
        LayoutCase{"wrapped at blanks", R"("x": 100, "y": 100, "text": "Ann Bee Example", "maxWidth": 300, "fit": "wrap")",
                   40, {{u"Ann Bee", 100, 100}, {u"Example", 100, 150}}, {}},
        LayoutCase{"wrapped and centred", R"("x": 500, "y": 100, "text": "Ann Bee Example", "maxWidth": 300, "fit": "wrap", "align": "center")",
                   40, {{u"Ann Bee", 416, 100}, {u"Example", 416, 150}}, {}},
        LayoutCase{"wrap shrinks when the lines are too tall", R"("x": 100, "y": 100, "text": "Ann Bee Example", "maxWidth": 300, "maxHeight": 60, "fit": "wrap")",
                   33, {{u"Ann Bee Example", 100, 100}}, {}},
        LayoutCase{"clipped at the card's edge", R"("x": 900, "y": 100, "text": "Long text here", "fit": "clip")", 40,
                   {{u"Long text here", 900, 100}}, TextBox{900, 100, 1024, 640}},
        LayoutCase{"clipped at its box", R"("x": 512, "y": 100, "text": "Long text here", "fit": "clip", "align": "center", "maxWidth": 200, "maxHeight": 30)",
                   40, {{u"Long text here", 344, 100}}, TextBox{412, 100, 612, 130}},
        LayoutCase{"refused at the card's edge", R"("x": 400, "y": 100, "text": "Cy Placeholder, Jr. and others")", 0,
                   {}, {}, "would leave the card (room 624 by 540); set \"fit\""},
        LayoutCase{"a field told not to shrink", R"("x": 400, "y": 100, "text": "{{name}}, {{name}} {{name}}", "fit": "none")",
                   0, {}, {}, "would leave the card"},
        LayoutCase{"refused at its box", R"("x": 100, "y": 100, "text": "Ann Example", "maxWidth": 100)", 0, {}, {},
                   "would leave its box"},
        LayoutCase{"refused below the card", R"("x": 100, "y": 620, "text": "Ann")", 0, {}, {}, "would leave the card"},
        LayoutCase{"too long to shrink that far", R"("x": 400, "y": 100, "fit": "shrink", "text": ")" + std::string(110, '9') + R"(")",
                   0, {}, {}, "even at size 10, the smallest it shrinks to from 40"},
        LayoutCase{"a long text is quoted short and whole", R"("x": 400, "y": 100, "text": ")" + std::string(59, 'A') + "\u5C71" + std::string(40, 'A') + R"(")",
                   0, {}, {}, "\"" + std::string(59, 'A') + "...\" is "},
        LayoutCase{"no room left of the card", R"("x": -5, "y": 100, "text": "A", "fit": "shrink")", 0, {}, {},
                   "room of 0 by 540"}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) {
      // GoogleTest accepts only letters, digits and underscores in these names and needs them
      // unique, so two rows must differ in more than punctuation. The cast matters because isalnum
      // is undefined for negative char values.
      std::string name;
      for (const char* p = info.param.name; *p != '\0'; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

// Every line is checked as the driver will see it, and characters without a font are told.
TEST(TextPreparation, LinesAreCheckedAndCharactersWithoutAFontAreTold) {
  card::CardDevmode record{};
  record.dm.dmOrientation = kLandscape;
  record.settings.encoder.present = 1;
  record.settings.encoder.macroProcessing = 1;
  CardDocument doc;
  std::string error;
  // U+E000 occurs twice in the text but must be named once in the single warning, ahead of U+E001.
  ASSERT_TRUE(ParseCardDocument(R"({"front": [{"type": "text", "x": 1, "y": 1, "text": "Ann \uE000\uE001\uE000"}]})",
                                "card.json", &doc, &error))
      << error;
  PictureCache cache;
  PreparedCard card;
  ASSERT_TRUE(PrepareCard(doc, record, FixedMeasurer(), &cache, &card, &error)) << error;
  ASSERT_EQ(card.warnings.size(), 1u);
  EXPECT_EQ(card.warnings[0], "card.json: front[0] (text): no installed font has U+E000, U+E001, which print as empty boxes");

  // The offending text begins on the second line, after a harmless first one, so a check of only
  // the start of the whole text would miss it.
  ASSERT_TRUE(ParseCardDocument(R"({"front": [{"type": "text", "x": 1, "y": 1, "text": "Name\n~1%B42^ANN?"}]})",
                                "card.json", &doc, &error));
  EXPECT_FALSE(PrepareCard(doc, record, FixedMeasurer(), &cache, &card, &error));
  EXPECT_NE(error.find("has the form of a printer command or magnetic data"), std::string::npos) << error;
}

// A portrait card gives its text the narrow side.
TEST(TextPreparation, PortraitCardsAreNarrower) {
  card::CardDevmode record{};
  record.dm.dmOrientation = kPortrait;
  CardDocument doc;
  std::string error;
  // The 46 characters need 1104 dots at size 40, far over the width. The room in the message
  // proves the sides were swapped: 640 across from x 0, and 1024 - 900 = 124 down.
  ASSERT_TRUE(ParseCardDocument(R"({"front": [{"type": "text", "x": 0, "y": 900, "text": "0123456789012345678901234567890123456789012345"}]})",
                                "card.json", &doc, &error));
  PictureCache cache;
  PreparedCard card;
  EXPECT_FALSE(PrepareCard(doc, record, FixedMeasurer(), &cache, &card, &error));
  EXPECT_NE(error.find("room 640 by 124"), std::string::npos) << error;
}

}  // namespace
}  // namespace cardprint
