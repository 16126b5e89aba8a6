/*
 * Checks how card documents written as JSON become CardDocument values and how bad ones are
 * refused. The parsing tests go through Parse, which passes a fixed file name, so expected
 * messages can be written as literals. One test reads a document with every element kind, a
 * parameterised suite pairs faulty documents with their exact messages, and the rest cover syntax
 * error positions, barcode options, colours and documents made from a single picture. The tests
 * share no state: each makes its own documents and error strings.
 */
#include "document_json.h"

#include <gtest/gtest.h>

#include <cctype>

namespace cardprint {
namespace {

// No card.json is needed on disk: the text comes in as an argument and the name turns up as the
// prefix of the error messages.
bool Parse(const std::string& text, CardDocument* doc, std::string* error) {
  return ParseCardDocument(text, "card.json", doc, error);
}

TEST(DocumentJson, ReadsEveryElementKind) {
  const std::string text = R"({
    "copies": 2, "orientation": "portrait",
    "settings": {"blackPanel": 2, "frontOverlay.type": "1"},
    "front": [
      {"type": "rect", "x": 0, "y": 0, "width": 640, "height": 200, "fill": "#1a2b3c", "stroke": "none"},
      {"type": "ellipse", "x": 5, "y": 6, "width": 7, "height": 8, "fill": "none", "stroke": "red", "strokeWidth": 3},
      {"type": "line", "x1": 1, "y1": 2, "x2": 3, "y2": 4, "color": "#fff", "width": 2},
      {"type": "text", "x": 10, "y": 20, "text": "Ann", "font": "DejaVu Serif", "size": 50, "bold": true,
       "color": "navy", "align": "center"},
      {"type": "image", "x": 0, "y": 0, "width": 100, "height": 120, "path": "photo.png", "fit": "cover"},
      {"type": "barcode", "x": 0, "y": 500, "width": 400, "height": 80, "data": "ID42", "showText": true},
      {"type": "magnetic", "track": 2, "data": "12345"},
      {"type": "command", "slot": 0, "command": "&B 1 2222"}
    ],
    "back": []
  })";
  // The tests stop at ASSERT_ for parse results and sizes because the lines after them index into
  // the vectors, which would be out of range after a failed parse.
  CardDocument doc;
  std::string error;
  ASSERT_TRUE(Parse(text, &doc, &error)) << error;
  EXPECT_EQ(doc.copies, 2);
  EXPECT_EQ(doc.orientation, kPortrait);
  ASSERT_EQ(doc.settings.size(), 2u);
  // Settings are kept as text whichever way the JSON writes them: the number 2 arrives as "2",
  // just as the string "1" stays "1". blackPanel comes first both in the document and in the
  // alphabet, so this does not tell which order the parser keeps.
  EXPECT_EQ(doc.settings[0], (std::pair<std::string, std::string>{"blackPanel", "2"}));
  EXPECT_EQ(doc.settings[1].second, "1");
  // An empty "back" array still makes a second side, one without elements.
  ASSERT_EQ(doc.sides.size(), 2u);
  const auto& e = doc.sides[0].elements;
  ASSERT_EQ(e.size(), 8u);
  // Two hex digits go to each channel, and "none" leaves the optional colour unset, which is why
  // fill and stroke are also tested as booleans.
  EXPECT_EQ(e[0].fill, (Colour{0x1a, 0x2b, 0x3c}));
  EXPECT_FALSE(e[0].stroke);
  EXPECT_FALSE(e[1].fill);
  EXPECT_EQ(e[1].strokeWidth, 3);
  EXPECT_EQ(e[2].kind, ElementKind::Line);
  EXPECT_EQ(e[2].x2, 3);
  // A line keeps its "color" in stroke, while a text element keeps it in colour. The short form
  // #fff doubles each digit, giving 255 for every channel.
  EXPECT_EQ(e[2].stroke, (Colour{255, 255, 255}));
  EXPECT_EQ(e[3].font, "DejaVu Serif");
  EXPECT_TRUE(e[3].bold);
  EXPECT_EQ(e[3].align, Align::Center);
  EXPECT_EQ(e[3].colour, (Colour{0, 0, 128}));
  // The element's text member is shared between kinds: it holds the path of an image and the
  // command of a command element as well as the words of a text.
  EXPECT_EQ(e[4].text, "photo.png");
  EXPECT_EQ(e[4].pictureFit, PictureFit::Cover);
  EXPECT_TRUE(e[5].showText);
  // The barcode names no symbology, so this pins the default.
  EXPECT_EQ(e[5].symbology, Symbology::Code128);
  EXPECT_EQ(e[6].track, 2);
  EXPECT_EQ(e[7].slot, 0);
  EXPECT_EQ(e[7].text, "&B 1 2222");
  EXPECT_TRUE(doc.sides[1].elements.empty());
}

// Covers the options that depend on the symbology. The ean13 data has 12 digits, one short of a
// full EAN-13 number, whose last digit is a check digit; the parser takes it that way.
TEST(DocumentJson, BarcodesTakeASymbologyAndItsOptions) {
  CardDocument doc;
  std::string error;
  ASSERT_TRUE(Parse(R"({"front": [
      {"type": "barcode", "x": 0, "y": 0, "width": 300, "height": 300, "data": "x", "symbology": "qr",
       "errorCorrection": "Q", "module": 6},
      {"type": "barcode", "x": 0, "y": 0, "width": 300, "height": 300, "data": "x", "symbology": "qr"},
      {"type": "barcode", "x": 0, "y": 0, "width": 300, "height": 90, "data": "590123412345", "symbology": "ean13",
       "showText": true}]})",
                    &doc, &error))
      << error;
  const auto& e = doc.sides[0].elements;
  EXPECT_EQ(e[0].symbology, Symbology::Qr);
  EXPECT_EQ(e[0].errorCorrection, 'Q');
  EXPECT_EQ(e[0].module, 6);
  // The second barcode leaves errorCorrection out, so M is the default level for QR codes.
  EXPECT_EQ(e[1].errorCorrection, 'M');
  EXPECT_EQ(e[2].symbology, Symbology::Ean13);
  EXPECT_TRUE(e[2].showText);
}

TEST(DocumentJson, MalformedJsonGivesLineAndColumn) {
  CardDocument doc;
  std::string error;
  EXPECT_FALSE(Parse("{\n  \"front\": [\n    {\"type\": \"rect\",, }\n  ]\n}", &doc, &error));
  // rfind with position 0 tests for a prefix, so the JSON library's own wording after it may vary.
  // On the third line four spaces, the brace, "type", the colon, a space and "rect" fill columns 1
  // to 19; the first comma is at 20 and the unexpected second one at 21.
  EXPECT_EQ(error.rfind("card.json:3:21: malformed JSON: ", 0), 0u) << error;
  EXPECT_FALSE(Parse("{\"front\": [", &doc, &error));
  // The text is 11 characters long, and input that ends too early is reported one past its last
  // character, at column 12.
  EXPECT_EQ(error.rfind("card.json:1:12: malformed JSON", 0), 0u) << error;
}

struct BadDocument {
  const char* text;
  // The whole expected message, compared for equality; PrintTo also makes the case's printed name
  // from it.
  const char* message;
};
// Short names in test listings.
void PrintTo(const BadDocument& c, std::ostream* os) {
  // GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
  // BadDocument; otherwise the struct would be printed as raw bytes.
  std::string name(c.message);
  // Every character that is not a letter or digit becomes an underscore, so "card.json: a card"
  // turns into "card_json__a_card".
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  *os << name.substr(0, 48);
}


// Adds nothing to the base class; it ties the parameter type to the suite name that TEST_P and the
// instantiation share.
class DocumentErrors : public ::testing::TestWithParam<BadDocument> {};

TEST_P(DocumentErrors, SayWhatAndWhere) {
  CardDocument doc;
  std::string error;
  EXPECT_FALSE(Parse(GetParam().text, &doc, &error));
  // Equality and not a search, so rewording a parser message means changing its case below too.
  EXPECT_EQ(error, GetParam().message);
}

// The messages show how a fault is located: document fields follow the file name directly, element
// faults add side, index and kind as in "front[0] (text)", and an unknown type has only the index
// because there is no kind to name. "fit" appears for both text and image since its allowed words
// differ between them. The numeric cases lie just outside their ranges, such as track 4 of 1 to 3
// and copies 0 of 1 to 32767.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentErrors,
    ::testing::Values(
        BadDocument{R"([])", "card.json: a card document must be a JSON object"},
        BadDocument{R"({})", "card.json: \"front\" is missing (the elements of the card's front side)"},
        BadDocument{R"({"front": [], "colour": 1})", "card.json: unknown field \"colour\""},
        BadDocument{R"({"front": [{"type": "star"}]})",
                    "card.json: front[0]: unknown element type \"star\" (rect, ellipse, line, text, image, barcode, "
                    "magnetic, command)"},
        BadDocument{R"({"front": [{"type": "text", "x": 1, "y": 2, "text": "a", "colr": "red"}]})",
                    "card.json: front[0] (text): unknown field \"colr\""},
        BadDocument{R"({"front": [{"type": "text", "x": 1, "y": 2, "text": "a", "color": "reddish"}]})",
                    "card.json: front[0] (text): \"color\": unknown colour \"reddish\" (use #RRGGBB, #RGB or a name)"},
        BadDocument{R"({"front": [{"type": "magnetic", "track": 4, "data": "1"}]})",
                    "card.json: front[0] (magnetic): \"track\" is 4, must be 1 to 3"},
        BadDocument{R"({"front": [{"type": "rect", "x": 1, "y": 2, "width": 3}]})",
                    "card.json: front[0] (rect): \"height\" is missing"},
        BadDocument{R"({"front": [{"type": "rect", "x": "1", "y": 2, "width": 3, "height": 4}]})",
                    "card.json: front[0] (rect): \"x\" must be a whole number"},
        BadDocument{R"({"front": [], "back": [{"type": "text", "x": 1, "y": 2, "text": "a", "align": "middle"}]})",
                    "card.json: back[0] (text): \"align\" is \"middle\", must be left, center or right"},
        BadDocument{R"({"front": [{"type": "text", "x": 1, "y": 2, "text": "a", "fit": "squeeze"}]})",
                    "card.json: front[0] (text): \"fit\" is \"squeeze\", must be shrink, wrap, clip or none"},
        BadDocument{R"({"front": [{"type": "text", "x": 1, "y": 2, "text": "a", "valign": "center"}]})",
                    "card.json: front[0] (text): \"valign\" is \"center\", must be top, middle or bottom"},
        BadDocument{R"({"front": [{"type": "text", "x": 1, "y": 2, "text": "a", "maxWidth": 0}]})",
                    "card.json: front[0] (text): \"maxWidth\" is 0, must be 1 to 10000"},
        BadDocument{R"({"front": [{"type": "image", "x": 1, "y": 2, "width": 3, "height": 4, "path": "p.png",
                                   "fit": "zoom"}]})",
                    "card.json: front[0] (image): \"fit\" is \"zoom\", must be contain, cover or stretch"},
        BadDocument{R"({"front": [], "orientation": "sideways"})",
                    "card.json: \"orientation\" is \"sideways\", must be portrait or landscape"},
        BadDocument{R"({"front": [], "copies": 0})", "card.json: \"copies\" is 0, must be 1 to 32767"},
        BadDocument{R"({"front": [], "settings": {"blackPanel": [1]}})",
                    "card.json: settings \"blackPanel\" must be a number or a string"},
        BadDocument{R"({"front": [{"type": "barcode", "x": 0, "y": 0, "width": 9, "height": 9, "data": "1",
                    "symbology": "datamatrix"}]})",
                    "card.json: front[0] (barcode): symbology \"datamatrix\" is not known (code128, code39, ean13, qr, "
                    "pdf417)"},
        BadDocument{R"({"front": [{"type": "barcode", "x": 0, "y": 0, "width": 9, "height": 9, "data": "1",
                    "symbology": "qr", "showText": true}]})",
                    "card.json: front[0] (barcode): \"showText\" does not apply to symbology \"qr\": it prints no "
                    "text"},
        BadDocument{R"({"front": [{"type": "barcode", "x": 0, "y": 0, "width": 9, "height": 9, "data": "1",
                    "symbology": "pdf417", "errorCorrection": "H"}]})",
                    "card.json: front[0] (barcode): \"errorCorrection\" applies to QR codes only"},
        BadDocument{R"({"front": [{"type": "barcode", "x": 0, "y": 0, "width": 9, "height": 9, "data": "1",
                    "symbology": "qr", "errorCorrection": "high"}]})",
                    "card.json: front[0] (barcode): \"errorCorrection\" is \"high\", must be L, M, Q or H"}));

TEST(DocumentJson, ColoursAndPositions) {
  Colour c;
  EXPECT_TRUE(ParseColour("#abc", &c));
  // Each short digit is doubled: a becomes 0xaa, not 0x0a or 0xa0.
  EXPECT_EQ(c, (Colour{0xaa, 0xbb, 0xcc}));
  // Four digits match neither the three nor the six digit form, and g is not a hex digit.
  EXPECT_FALSE(ParseColour("#abcd", &c));
  EXPECT_FALSE(ParseColour("#gg0000", &c));
  std::size_t line = 0, column = 0;
  LineAndColumn("ab\ncd", 4, &line, &column);
  EXPECT_EQ(line, 2u);
  EXPECT_EQ(column, 2u);
}

TEST(DocumentJson, PicturesAreWholePageDocuments) {
  // The extension is compared without regard to case.
  EXPECT_TRUE(IsPictureFile("a/B.PNG"));
  EXPECT_TRUE(IsPictureFile("x.jpeg"));
  EXPECT_FALSE(IsPictureFile("x.json"));
  // The path is only taken apart here; these tests pass without a pics/front.png to open.
  const CardDocument doc = PictureDocument("pics/front.png");
  ASSERT_EQ(doc.sides.size(), 1u);
  ASSERT_EQ(doc.sides[0].elements.size(), 1u);
  EXPECT_TRUE(doc.sides[0].elements[0].wholePage);
  // Pictures keep their shape unless told otherwise.
  EXPECT_EQ(doc.sides[0].elements[0].pictureFit, PictureFit::Contain);
  EXPECT_EQ(PictureDocument("p.jpg", PictureFit::Stretch).sides[0].elements[0].pictureFit, PictureFit::Stretch);
  // The directory part of the picture's path is kept with the document.
  EXPECT_EQ(doc.directory, "pics");
}

}  // namespace
}  // namespace cardprint
