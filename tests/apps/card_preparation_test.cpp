#include "card_preparation.h"

#include <gtest/gtest.h>

#include "document_json.h"
#include "field_substitution.h"
#include "fixed_measurer.h"

namespace cardprint {
namespace {

card::CardDevmode EncoderRecord(WORD present, WORD macros) {
  card::CardDevmode record{};
  record.settings.encoder.present = present;
  record.settings.encoder.macroProcessing = macros;
  return record;
}

bool Prepare(const std::string& json, const card::CardDevmode& record, PreparedCard* card, std::string* error) {
  static std::vector<CardDocument> keep;  // prepared elements point into their document
  keep.emplace_back();
  if (!ParseCardDocument(json, "/nowhere/d.json", &keep.back(), error)) return false;
  PictureCache cache;
  return PrepareCard(keep.back(), record, FixedMeasurer(), &cache, card, error);
}

TEST(CardPreparation, RunsTheDriverCaptures) {
  EXPECT_EQ(MagneticRun(1, "B42^ANN"), u"~1%B42^ANN?");
  EXPECT_EQ(MagneticRun(2, "123"), u"~2;123?");
  EXPECT_EQ(MagneticRun(3, "%?"), u"~3;%??");  // sentinels keep even such data exact
  EXPECT_EQ(CommandRun(0, "&B 1 2222"), u"~C0&B 1 2222");
}

TEST(CardPreparation, TrackDataIsCheckedAgainstTheTrack) {
  std::string error;
  EXPECT_TRUE(CheckTrackData(1, std::string(79, 'A'), &error));
  EXPECT_FALSE(CheckTrackData(1, std::string(80, 'A'), &error));
  EXPECT_EQ(error, "track 1 holds at most 79 characters, the data has 80");
  EXPECT_FALSE(CheckTrackData(2, "12\r3", &error));
  EXPECT_FALSE(CheckTrackData(3, "", &error));
  EXPECT_TRUE(CheckTrackData(3, std::string(109, '1'), &error));
}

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
  EXPECT_GE(bars.barsLeft, 100);
  EXPECT_FALSE(Prepare(R"({"front": [{"type": "barcode", "x": 0, "y": 0, "width": 50, "height": 90, "data": "ID42"}]})",
                       EncoderRecord(0, 0), &card, &error));
  EXPECT_NE(error.find("the box is 50"), std::string::npos) << error;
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
  std::vector<CardDocument> filled(table.rows.size());
  PictureCache cache;
  PreparedCard card;
  for (std::size_t row = 0; row < table.rows.size(); ++row)
    ASSERT_TRUE(DocumentForRow(doc, table, row, &filled[row], &error)) << error;
  EXPECT_TRUE(PrepareCard(filled[0], record, FixedMeasurer(), &cache, &card, &error)) << error;
  EXPECT_FALSE(PrepareCard(filled[1], record, FixedMeasurer(), &cache, &card, &error));
  EXPECT_NE(error.find("front[0] (text): \"~C0&E*\" has the form of a printer command"), std::string::npos) << error;
  EXPECT_FALSE(PrepareCard(filled[2], record, FixedMeasurer(), &cache, &card, &error));
  EXPECT_NE(error.find("front[1] (barcode): \"~1%X?\""), std::string::npos) << error;
  // Without macro processing the driver takes nothing out: the same text prints as it stands.
  EXPECT_TRUE(PrepareCard(filled[1], EncoderRecord(1, 0), FixedMeasurer(), &cache, &card, &error)) << error;
}

TEST(CardPreparation, MissingPictureNamesThePath) {
  PreparedCard card;
  std::string error;
  EXPECT_FALSE(Prepare(R"({"front": [{"type": "image", "x": 0, "y": 0, "width": 9, "height": 9, "path": "p.png"}]})",
                       EncoderRecord(0, 0), &card, &error));
  EXPECT_NE(error.find("/nowhere/p.png: picture not found"), std::string::npos) << error;
}

}  // namespace
}  // namespace cardprint
