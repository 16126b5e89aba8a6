/*
 * Turns small JSON documents into prepared cards, with nothing drawn or printed, and checks the
 * text runs, dot positions and error messages that come out. Many tests go through Prepare, which
 * parses the JSON and passes the document on to PrepareCard with a device record. That record,
 * built by EncoderRecord, decides whether magnetic data and commands are accepted. A refusal must
 * come back as false with a message that tells the cause; the tests match parts of its wording, so
 * a reworded error has to be changed here too. The picture cache is tested by itself at the end.
 */
#include "card_preparation.h"

#include <gtest/gtest.h>

#include "document_json.h"
#include "field_substitution.h"
#include "fixed_measurer.h"

namespace cardprint {
namespace {

// The rest of the record stays zero, orientation included. Tests with a box 1000 dots wide rely on
// zero giving the 1024 x 640 card; a test that needs a certain orientation sets it on the returned
// record.
card::CardDevmode EncoderRecord(WORD present, WORD macros) {
  card::CardDevmode record{};
  record.settings.encoder.present = present;
  record.settings.encoder.macroProcessing = macros;
  return record;
}

// False means either that the JSON did not parse or that the card was refused, and only the error
// text tells which. The document path serves as the base for relative picture paths, and a new
// cache for each call keeps pictures from carrying over between tests.
bool Prepare(const std::string& json, const card::CardDevmode& record, PreparedCard* card, std::string* error) {
  static std::vector<CardDocument> keep;  // prepared elements point into their document
  keep.emplace_back();
  if (!ParseCardDocument(json, "/nowhere/d.json", &keep.back(), error)) return false;
  PictureCache cache;
  return PrepareCard(keep.back(), record, FixedMeasurer(), &cache, card, error);
}

// A track's run is a tilde, the track number, a start sentinel, the data and the end sentinel.
// Track 1 starts with % and tracks 2 and 3 with a semicolon. A question mark in the data is kept
// and the closing one still added, which is why "%?" ends in two.
TEST(CardPreparation, RunsTheDriverCaptures) {
  EXPECT_EQ(MagneticRun(1, "B42^ANN"), u"~1%B42^ANN?");
  EXPECT_EQ(MagneticRun(2, "123"), u"~2;123?");
  EXPECT_EQ(MagneticRun(3, "%?"), u"~3;%??");  // sentinels keep even such data exact
  EXPECT_EQ(CommandRun(0, "&B 1 2222"), u"~C0&B 1 2222");
}

// The track 1 limit is tested on both sides: 79 characters pass and 80 fail with both numbers in
// the message. A control character and empty data are refused as well.
TEST(CardPreparation, TrackDataIsCheckedAgainstTheTrack) {
  std::string error;
  EXPECT_TRUE(CheckTrackData(1, std::string(79, 'A'), &error));
  EXPECT_FALSE(CheckTrackData(1, std::string(80, 'A'), &error));
  EXPECT_EQ(error, "track 1 holds at most 79 characters, the data has 80");
  EXPECT_FALSE(CheckTrackData(2, "12\r3", &error));
  EXPECT_FALSE(CheckTrackData(3, "", &error));
  EXPECT_TRUE(CheckTrackData(3, std::string(109, '1'), &error));
}

// The document stays the same and only the record changes, so each refusal is due to the one
// setting that is 0. With both set, the data becomes the element's text, already wrapped as a
// track run.
TEST(CardPreparation, MagneticDataWithoutAnEncoderIsRefusedNotPrinted) {
  PreparedCard card;
  std::string error;
  const std::string doc = R"({"front": [{"type": "magnetic", "track": 2, "data": "123"}]})";
  EXPECT_FALSE(Prepare(doc, EncoderRecord(0, 1), &card, &error));
  EXPECT_NE(error.find("magnetic encoder (encoder.present is 0)"), std::string::npos) << error;
  EXPECT_FALSE(Prepare(doc, EncoderRecord(1, 0), &card, &error));
  EXPECT_NE(error.find("macro processing"), std::string::npos) << error;
  ASSERT_TRUE(Prepare(doc, EncoderRecord(1, 1), &card, &error)) << error;
  EXPECT_EQ(card.sides[0].elements[0].text, u"~2;123?");
}

// A command depends on macro processing alone: the last case passes with no encoder present. 510
// characters are one more than a slot takes.
TEST(CardPreparation, CommandsNeedMacroProcessingAndFitTheirSlot) {
  PreparedCard card;
  std::string error;
  EXPECT_FALSE(Prepare(R"({"front": [{"type": "command", "slot": 1, "command": "X"}]})", EncoderRecord(1, 0), &card,
                       &error));
  const std::string tooLong = R"({"front": [{"type": "command", "slot": 1, "command": ")" + std::string(510, 'A') + "\"}]}";
  EXPECT_FALSE(Prepare(tooLong, EncoderRecord(0, 1), &card, &error));
  EXPECT_NE(error.find("at most 509"), std::string::npos) << error;
  ASSERT_TRUE(Prepare(R"({"front": [{"type": "command", "slot": 5, "command": "MF"}]})", EncoderRecord(0, 1), &card,
                      &error));
  EXPECT_EQ(card.sides[0].elements[0].text, u"~C5MF");
}

TEST(CardPreparation, BarcodesFitTheirBoxOrSaySo) {
  PreparedCard card;
  std::string error;
  ASSERT_TRUE(Prepare(R"({"front": [{"type": "barcode", "x": 100, "y": 0, "width": 600, "height": 90, "data": "ID42"}]})",
                      EncoderRecord(0, 0), &card, &error))
      << error;
  const PreparedElement& bars = card.sides[0].elements[0];
  // Start, I, D, 42 in code set C after a switch, check, stop: 6 symbols of 11 modules, stop 13, quiet 20.
  EXPECT_EQ(bars.moduleDots, 600 / (6 * 11 + 13 + 20));
  // With 99 modules in 600 dots the module is 6 dots wide and the symbol 594, so the bars must
  // still start inside the box, whose left edge is at 100.
  EXPECT_GE(bars.barsLeft, 100);
  // At one dot a module the symbol already needs 99 dots, so no whole module fits 50 and the
  // element is refused rather than squeezed.
  EXPECT_FALSE(Prepare(R"({"front": [{"type": "barcode", "x": 0, "y": 0, "width": 50, "height": 90, "data": "ID42"}]})",
                       EncoderRecord(0, 0), &card, &error));
  EXPECT_NE(error.find("the box is 50"), std::string::npos) << error;
}

// Two-dimensional symbols take the largest module that fits both ways and sit in the middle of the box.
TEST(CardPreparation, TwoDimensionalSymbolsAreCentredInWholeModules) {
  PreparedCard card;
  std::string error;
  ASSERT_TRUE(Prepare(R"({"front": [
      {"type": "barcode", "symbology": "qr", "x": 100, "y": 50, "width": 400, "height": 300, "data": "4217"},
      {"type": "barcode", "symbology": "pdf417", "x": 0, "y": 360, "width": 1000, "height": 280, "data": "4217"}]})",
                      EncoderRecord(0, 0), &card, &error))
      << error;
  const PreparedElement& qr = card.sides[0].elements[0];
  // "4217" gives a symbol of 21 modules, so side is 29. The height of 300 decides: 300 / 29 is 10
  // dots a module, 290 dots in all. The bars then start at 100 + 55 + 40 = 195 across and 50 + 5 +
  // 40 = 95 down.
  const int side = qr.symbol.columns + 8;  // with its quiet zone of 4 all round
  EXPECT_EQ(qr.moduleDots, 300 / side);
  EXPECT_EQ(qr.rowDots, qr.moduleDots);
  EXPECT_EQ(qr.barsLeft, 100 + (400 - qr.moduleDots * side) / 2 + 4 * qr.moduleDots);
  EXPECT_EQ(qr.barsTop, 50 + (300 - qr.moduleDots * side) / 2 + 4 * qr.moduleDots);
  const PreparedElement& pdf = card.sides[0].elements[1];
  // A PDF417 row is three modules high, and the quiet zone is two modules on each side. The box
  // ends at 360 + 280 = 640, the card's lower edge, so the lower quiet zone has to end there at
  // the latest.
  EXPECT_EQ(pdf.rowDots, 3 * pdf.moduleDots);
  EXPECT_LE(pdf.barsTop + pdf.symbol.rows * pdf.rowDots + 2 * pdf.moduleDots, 640);
  EXPECT_GE(pdf.barsLeft, 2 * pdf.moduleDots);
}

// The encoder's own PDF417 layout is wide; a tall box gets the column count that fits it with the largest module.
TEST(CardPreparation, Pdf417TakesTheColumnsThatSuitItsBox) {
  const std::string data = "V-20261225-017|Bea Visitor|Ann Example|2026-12-25";
  SymbolModules own;
  std::string error;
  ASSERT_TRUE(EncodeSymbol(Symbology::Pdf417, data, SymbolOptions{}, &own, &error)) << error;
  // The module that the default layout would get in the same box: the smaller of what fits across
  // and down, with 4 modules of quiet zone added each way and rows counted as 3 modules.
  const int ownModule = std::min(300 / (own.columns + 4), 600 / (own.rows * 3 + 4));
  PreparedCard card;
  ASSERT_TRUE(Prepare(R"({"front": [{"type": "barcode", "symbology": "pdf417", "x": 0, "y": 0, "width": 300,
                          "height": 600, "data": ")" + data + "\"}]}",
                      EncoderRecord(0, 0), &card, &error))
      << error;
  const PreparedElement& pdf = card.sides[0].elements[0];
  // Strictly greater, because an equal module would mean that trying other column counts gained
  // nothing. The two checks below make sure the larger symbol still fits with its quiet zones.
  EXPECT_GT(pdf.moduleDots, ownModule);
  EXPECT_LE(pdf.moduleDots * (pdf.symbol.columns + 4), 300);
  EXPECT_LE(pdf.moduleDots * (pdf.symbol.rows * 3 + 4), 600);
  // With the module given, a layout that holds it is found where the encoder's own would not.
  ASSERT_GT(2 * (own.columns + 4), 250);
  ASSERT_TRUE(Prepare(R"({"front": [{"type": "barcode", "symbology": "pdf417", "x": 0, "y": 0, "width": 250,
                          "height": 600, "module": 2, "data": ")" + data + "\"}]}",
                      EncoderRecord(0, 0), &card, &error))
      << error;
  // Read from card again, since the second Prepare has filled it anew and the reference taken
  // above belongs to the first result.
  EXPECT_EQ(card.sides[0].elements[0].moduleDots, 2);
}

// One refused bar code: its JSON element, the dmOrientation it is prepared under, and a part of
// the error that must appear.
struct UnfitBarcode {
  const char* element;
  short orientation;
  const char* message;
};
// GoogleTest finds this overload by the argument's type and prints the message for a failing case
// instead of the struct's raw bytes.
void PrintTo(const UnfitBarcode& c, std::ostream* os) { *os << c.message; }

class BarcodesThatDoNotFit : public ::testing::TestWithParam<UnfitBarcode> {};

TEST_P(BarcodesThatDoNotFit, AreRefusedNamingTheElement) {
  card::CardDevmode record = EncoderRecord(0, 0);
  record.dm.dmOrientation = GetParam().orientation;
  PreparedCard card;
  std::string error;
  EXPECT_FALSE(Prepare(std::string(R"({"front": [)") + GetParam().element + "]}", record, &card, &error));
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// In the first two cases a QR symbol of 21 modules plus 8 of quiet zone needs 29 dots at one dot a
// module, and 29 x 30 = 870 at the module asked for. In the EAN-13 case 113 modules of 5 dots make
// 565, centred in 600 with 17 dots to the left, hence 617 to 1182. The box itself may reach past
// the card; the message measures the symbol with its quiet zones.
INSTANTIATE_TEST_SUITE_P(
    Cases, BarcodesThatDoNotFit,
    ::testing::Values(
        UnfitBarcode{R"({"type": "barcode", "symbology": "qr", "x": 0, "y": 0, "width": 600, "height": 20,
                        "data": "4217"})",
                     kLandscape, "front[0] (barcode): \"4217\" needs 29 dots down with its quiet zones, the box is 20"},
        UnfitBarcode{R"({"type": "barcode", "symbology": "qr", "x": 0, "y": 0, "width": 600, "height": 600,
                        "data": "4217", "module": 30})",
                     kLandscape, "needs 870 dots across with its quiet zones, the box is 600"},
        UnfitBarcode{R"({"type": "barcode", "symbology": "code39", "x": 0, "y": 0, "width": 100, "height": 90,
                        "data": "QT-4217"})",
                     kLandscape, "dots across with its quiet zones, the box is 100"},
        UnfitBarcode{R"({"type": "barcode", "symbology": "ean13", "x": 600, "y": 500, "width": 600, "height": 100,
                        "data": "590123412345"})",
                     kLandscape, "front[0] (barcode): the bar code with its quiet zones covers 617,500 to 1182,600, "
                                 "beyond the card (1024 x 640)"},
        // The same box is on a landscape card and beyond a portrait one.
        UnfitBarcode{R"({"type": "barcode", "x": 300, "y": 0, "width": 600, "height": 100, "data": "4217"})",
                     kPortrait, "beyond the card (640 x 1024)"},
        UnfitBarcode{R"({"type": "barcode", "symbology": "ean13", "x": 0, "y": 0, "width": 600, "height": 100,
                        "data": "5901234123458"})",
                     kLandscape, "front[0] (barcode): the EAN-13 check digit of \"5901234123458\" is 8"}));

// Twelve digits go in and thirteen come out. The digits in odd places add up to 20 and those in
// even places to 23; 20 + 3 x 23 = 89, so the check digit is 1, and the caption must show it too.
TEST(CardPreparation, BarcodeCaptionIsTheDataTheBarsCarry) {
  PreparedCard card;
  std::string error;
  ASSERT_TRUE(Prepare(R"({"front": [{"type": "barcode", "symbology": "ean13", "x": 0, "y": 0, "width": 600,
                          "height": 120, "data": "400638133393", "showText": true, "size": 30}]})",
                      EncoderRecord(0, 0), &card, &error))
      << error;
  const PreparedElement& ean = card.sides[0].elements[0];
  EXPECT_EQ(ean.text, u"4006381333931");
  // The caption takes its size of 30 and 6 more dots from the box height, which leaves 84 for the
  // bars.
  EXPECT_EQ(ean.rowDots, 120 - 30 - 6);
}

// A data file's field must print as text, never reach the printer as a command or as track data.
TEST(CardPreparation, TextInTheFormOfACommandOrTrackDataIsRefusedNotSent) {
  CardDocument doc;
  std::string error;
  ASSERT_TRUE(ParseCardDocument(R"({"front": [{"type": "text", "x": 1, "y": 1, "text": "{{name}}"},
      {"type": "barcode", "x": 0, "y": 100, "width": 900, "height": 120, "data": "{{id}}", "showText": true}]})",
                                "/nowhere/d.json", &doc, &error))
      << error;
  CsvTable table;
  table.columns = {"name", "id"};
  table.rows = {{"Ann", "42"}, {"~C0&E*", "42"}, {"Ann", "~1%X?"}};
  table.rowLines = {2, 3, 4};
  const card::CardDevmode record = EncoderRecord(1, 1);
  // Sized before any card is prepared and not resized afterwards, because prepared elements point
  // into these documents.
  std::vector<CardDocument> filled(table.rows.size());
  PictureCache cache;
  PreparedCard card;
  for (std::size_t row = 0; row < table.rows.size(); ++row)
    ASSERT_TRUE(DocumentForRow(doc, table, row, &filled[row], &error)) << error;
  EXPECT_TRUE(PrepareCard(filled[0], record, FixedMeasurer(), &cache, &card, &error)) << error;
  // The check has to look at the text after the field is filled in: the document with its {{name}}
  // placeholder parsed without complaint.
  EXPECT_FALSE(PrepareCard(filled[1], record, FixedMeasurer(), &cache, &card, &error));
  EXPECT_NE(error.find("front[0] (text): \"~C0&E*\" has the form of a printer command"), std::string::npos) << error;
  // Here the name is harmless and the bar code's data has the form of a track run; with showText
  // on, that data would also be printed as text.
  EXPECT_FALSE(PrepareCard(filled[2], record, FixedMeasurer(), &cache, &card, &error));
  EXPECT_NE(error.find("front[1] (barcode): \"~1%X?\""), std::string::npos) << error;
  // Without macro processing the driver takes nothing out: the same text prints as it stands.
  EXPECT_TRUE(PrepareCard(filled[1], EncoderRecord(1, 0), FixedMeasurer(), &cache, &card, &error)) << error;
}

// The relative path is resolved against the document's folder, so the message shows where the
// picture was looked for and not just "p.png".
TEST(CardPreparation, MissingPictureNamesThePath) {
  PreparedCard card;
  std::string error;
  EXPECT_FALSE(Prepare(R"({"front": [{"type": "image", "x": 0, "y": 0, "width": 9, "height": 9, "path": "p.png"}]})",
                       EncoderRecord(0, 0), &card, &error));
  EXPECT_NE(error.find("/nowhere/p.png: picture not found"), std::string::npos) << error;
}

// Pictures of 10 x 10 dots: 300 bytes each.
RgbPicture Picture(std::uint8_t shade) {
  // Every byte has the same shade, so any one byte tells which picture is held.
  return RgbPicture{10, 10, std::vector<std::uint8_t>(300, shade)};
}

// The cache keeps what was used last within its bytes; a picture a card holds outlives its leaving the cache.
TEST(PictureCacheTest, KeepsThePicturesUsedLastWithinItsBytes) {
  // Room for exactly two of these pictures; a third has to push one out.
  PictureCache cache(2 * 300);
  const std::shared_ptr<const RgbPicture> a = cache.Add("a", Picture(1));
  const std::shared_ptr<const RgbPicture> b = cache.Add("b", Picture(2));
  EXPECT_EQ(cache.Find("a"), a);  // now used after b
  // Three pictures would take 900 of 600 bytes. The Find above made "a" more recent than "b", so
  // "b" has to go although it was added later.
  cache.Add("c", Picture(3));
  EXPECT_EQ(cache.Count(), 2u);
  EXPECT_EQ(cache.Find("b"), nullptr);
  EXPECT_EQ(cache.Find("a"), a);
  ASSERT_NE(cache.Find("c"), nullptr);
  EXPECT_EQ(cache.Find("c")->rgb[0], 3);
  EXPECT_EQ(b->rgb[299], 2);  // still whole for whoever holds it

  // A picture larger than the whole cache is kept alone: the card that asked for it is drawn with it.
  const std::shared_ptr<const RgbPicture> large = cache.Add("large", RgbPicture{20, 20, std::vector<std::uint8_t>(1200, 4)});
  // 20 x 20 dots take 1200 bytes, twice the limit, so the others are dropped and this one stays.
  EXPECT_EQ(cache.Count(), 1u);
  EXPECT_EQ(cache.Find("large"), large);
  EXPECT_EQ(cache.Find("a"), nullptr);
}

}  // namespace
}  // namespace cardprint
