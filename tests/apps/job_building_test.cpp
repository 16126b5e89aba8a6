/*
 * Runs BuildJob on small JSON documents and CSV files written to a temporary directory, then looks
 * at the plan, the devmode record and the error text. BuildJob merges document settings and
 * command line options into the record and lists the pages; PreparedPages afterwards produces the
 * content of a page on request from that plan. Pages are numbered side by side, so in a two-sided
 * job card n has its front at 2n and its back at 2n + 1. A refused job must leave the record
 * untouched, which lets one test try several bad inputs in turn.
 */
#include "job_building.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include <unistd.h>

#include "fixed_measurer.h"
#include "jpeg_file.h"

namespace cardprint {
namespace {

class JobBuilding : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/cardprint-jobs-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // Starting values that the tests expect a document or an option to replace, such as
    // orientation 2 becoming 1.
    record_.dm.dmCopies = 1;
    record_.dm.dmOrientation = 2;
    record_.settings.ribbonType = 0;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the path is returned. Writing the same name again replaces the old file, which the looping
    // tests depend on.
    std::ofstream(dir_ / name) << text;
    return (dir_ / name).string();
  }
  std::filesystem::path dir_;
  card::CardDevmode record_{};
};

constexpr const char* kFrontOnly = R"({"front": [{"type": "text", "x": 1, "y": 1, "text": "{{name}}"}]})";
// The empty "back" matters: its presence alone makes the job two-sided, even with nothing to draw.
constexpr const char* kTwoSided = R"({"settings": {"blackPanel": 3}, "copies": 2, "front": [], "back": []})";

TEST_F(JobBuilding, DocumentWithABackMakesATwoSidedJobAndFrontsGetBlankBacks) {
  JobOptions options;
  options.documents = {Write("two.json", kTwoSided), Write("one.json", kFrontOnly)};
  JobPlan plan;
  std::string error;
  ASSERT_TRUE(BuildJob(options, FixedMeasurer(), &record_, &plan, &error)) << error;
  EXPECT_TRUE(plan.twoSided);
  EXPECT_EQ(record_.settings.printBothSides, 1);
  EXPECT_EQ(record_.settings.blackPanel, 3);
  EXPECT_EQ(record_.dm.dmCopies, 2);
  // Two documents of two sides each: pages 0 and 1 come from two.json, page 2 is the front of
  // one.json and page 3 the blank back added to it.
  ASSERT_EQ(plan.pages.size(), 4u);
  const FixedMeasurer measurer;
  PreparedPages pages(plan, measurer);
  ASSERT_NE(pages.Page(3, &error), nullptr) << error;
  EXPECT_TRUE(pages.Page(3, &error)->elements.empty());
  // Copies are not counted here: four pages make two cards, although dmCopies is 2 as well.
  EXPECT_EQ(CardCount(plan), 2);
  EXPECT_EQ(plan.documentName, "two.json");
}

TEST_F(JobBuilding, CommandLineWinsOverTheDocument) {
  JobOptions options;
  options.documents = {Write("two.json", kTwoSided)};
  // The document asks for blackPanel 3 and two copies, so the values 1 and 5 can only come from
  // the options.
  options.settings = {"blackPanel=1"};
  options.copies = 5;
  options.orientation = 1;
  JobPlan plan;
  std::string error;
  ASSERT_TRUE(BuildJob(options, FixedMeasurer(), &record_, &plan, &error)) << error;
  EXPECT_EQ(record_.settings.blackPanel, 1);
  EXPECT_EQ(record_.dm.dmCopies, 5);
  EXPECT_EQ(record_.dm.dmOrientation, 1);
}

TEST_F(JobBuilding, DataFileGivesOneCardPerRow) {
  JobOptions options;
  options.documents = {Write("one.json", kFrontOnly)};
  options.dataFile = Write("rows.csv", "name\nAnn\nBo\nCy\n");
  JobPlan plan;
  std::string error;
  ASSERT_TRUE(BuildJob(options, FixedMeasurer(), &record_, &plan, &error)) << error;
  // The job is one-sided, so the page number equals the row number counted from 0, and page 2
  // belongs to Cy.
  ASSERT_EQ(plan.pages.size(), 3u);
  const FixedMeasurer measurer;
  PreparedPages pages(plan, measurer);
  const PreparedSide* last = pages.Page(2, &error);
  ASSERT_NE(last, nullptr) << error;
  EXPECT_EQ(last->elements[0].text, u"Cy");
  EXPECT_EQ(plan.documentName, "one.json (rows.csv)");
}

TEST_F(JobBuilding, BadInputIsRefusedAndTheRecordIsKept) {
  const card::CardDevmode before = record_;
  struct Case {
    std::vector<std::string> settings;
    std::string data;
    const char* message;
  };
  // Each case fails for a different reason: a setting without "=", an unknown field, a setting
  // that contradicts the documents, a missing column, and a header without rows. Empty data means
  // that no data file is given.
  for (const Case& c : {Case{{"blackPanel"}, "", "--set blackPanel: expected FIELD=VALUE"},
                        Case{{"nosuch=1"}, "", "unknown settings field \"nosuch\""},
                        Case{{"printBothSides=0"}, "", "have a back side but printBothSides is 0"},
                        Case{{}, "other\nx\n", "no column \"name\""},
                        Case{{}, "name\n", "has no rows"}}) {
    JobOptions options;
    options.documents = {Write("one.json", kFrontOnly), Write("two.json", kTwoSided)};
    options.settings = c.settings;
    if (!c.data.empty()) options.dataFile = Write("rows.csv", c.data);
    JobPlan plan;
    std::string error;
    EXPECT_FALSE(BuildJob(options, FixedMeasurer(), &record_, &plan, &error)) << c.message;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // The bytes are compared whole, so a setting applied before the failure would show. This
    // covers printBothSides=0, which is a valid setting by itself and is refused only because of
    // two.json.
    EXPECT_EQ(std::memcmp(&before, &record_, sizeof before), 0);
  }
}

// A quoted value with a comma is longer than the others: it shrinks to stay on the card, and only it.
TEST_F(JobBuilding, ALongDataValueShrinksToTheCardEdge) {
  JobOptions options;
  options.documents = {Write("badge.json", R"({"front": [{"type": "text", "x": 400, "y": 210, "text": "{{name}}", "size": 64}]})")};
  // The quotes keep the comma inside the name; without them "Jr." would move into the role column.
  options.dataFile = Write("staff.csv", "name,role\nAnn Example,Engineer\n\"Cy Placeholder, Jr.\",Manager\n");
  JobPlan plan;
  std::string error;
  ASSERT_TRUE(BuildJob(options, FixedMeasurer(), &record_, &plan, &error)) << error;
  ASSERT_EQ(plan.pages.size(), 2u);
  const FixedMeasurer measurer;
  PreparedPages pages(plan, measurer);
  ASSERT_NE(pages.Page(0, &error), nullptr) << error;
  // The first row keeps the full size of 64, so shrinking is decided for each row and not once for
  // the element.
  EXPECT_EQ(pages.Page(0, &error)->elements[0].layout.size, 64);
  ASSERT_NE(pages.Page(1, &error), nullptr) << error;
  const TextLayout cut = pages.Page(1, &error)->elements[0].layout;
  ASSERT_EQ(cut.lines.size(), 1u);
  EXPECT_EQ(cut.lines[0].text, u"Cy Placeholder, Jr.");
  EXPECT_LT(cut.size, 64);
  // The text starts at x = 400, so its right edge is 400 plus its width measured again at the
  // reduced size.
  EXPECT_LE(400 + FixedMeasurer().Width(TextStyle{"DejaVu Sans", cut.size, false}, cut.lines[0].text), kCardLong);
  EXPECT_FALSE(cut.clip);

  // A value too long even to shrink is refused with its row.
  options.dataFile = Write("staff.csv", "name,role\nAnn Example,Engineer\n" + std::string(120, 'W') + ",Manager\n");
  JobPlan refused;
  EXPECT_FALSE(BuildJob(options, FixedMeasurer(), &record_, &refused, &error));
  EXPECT_NE(error.find("front[0] (text): \"WWWW"), std::string::npos) << error;
  EXPECT_NE(error.find("(" + (dir_ / "staff.csv").string() + ":3)"), std::string::npos) << error;
}

// Every row is prepared before the job is planned: a bad value in a late row refuses the whole batch, and
// the message names the row by its line in the data file.
TEST_F(JobBuilding, ABadValueInALateRowRefusesTheBatchNamingItsRow) {
  ASSERT_TRUE(cardprint_test::WriteOneColourJpeg(dir_ / "a.jpg", 8, 8, 200, 0, 0));
  struct Case {
    const char* element;  // without its data (or path), which is {{v}}
    const char* good;
    const char* bad;
    const char* message;
  };
  // Ends with the key "data" and no value, because the test appends the colon and the {{v}}
  // placeholder to complete the element.
  constexpr const char* kEan13 = R"("type": "barcode", "symbology": "ean13", "x": 100, "y": 100, "width": 600, "height": 200, "data")";
  for (const Case& c : {
           // Twelve digits are accepted and need no check digit. For 400638133393 the digits
           // weighted 1 and 3 in turn add up to 20 + 3 * 23 = 89, so the check digit is 1 and a
           // final 2 is refused.
           Case{kEan13, "400638133393", "4006381333932",
                "front[0] (barcode): the EAN-13 check digit of \"4006381333932\" is 2, it should be 1"},
           Case{kEan13, "400638133393", "40063813339A", "front[0] (barcode): EAN-13 data is 12 digits"},
           Case{R"("type": "barcode", "x": 100, "y": 100, "width": 300, "height": 100, "data")", "QT-4217",
                "QT-4217-0000-0000-0000-0000", "front[0] (barcode): \"QT-4217-0000-0000-0000-0000\" needs"},
           Case{R"("type": "image", "x": 0, "y": 0, "width": 100, "height": 100, "path")", "a.jpg", "gone.jpg",
                "front[0] (image): "},
       }) {
    std::string rows = "v\n";
    for (int row = 1; row <= 9; ++row) rows += std::string(row == 7 ? c.bad : c.good) + "\n";
    JobOptions options;
    options.documents = {Write("card.json", std::string(R"({"front": [{)") + c.element + R"(: "{{v}}"}]})")};
    options.dataFile = Write("rows.csv", rows);
    JobPlan plan;
    std::string error;
    EXPECT_FALSE(BuildJob(options, FixedMeasurer(), &record_, &plan, &error)) << c.message;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_NE(error.find("(" + options.dataFile + ":8)"), std::string::npos) << error;
    // The rows before it are good: the batch without row 7 plans.
    options.rows = 6;
    JobPlan good;
    EXPECT_TRUE(BuildJob(options, FixedMeasurer(), &record_, &good, &error)) << error;
    EXPECT_EQ(good.pages.size(), 6u);
  }
}

// Each card is prepared again as it is drawn, and comes out as it was checked, whichever card was prepared
// before it; a row's own picture is read for its card.
TEST_F(JobBuilding, PagesArePreparedAgainCardByCardFromTheirRows) {
  // The reds lie 80 apart, far more than the tolerance of 3 used below, so a picture taken from
  // another card cannot pass.
  const unsigned char reds[] = {10, 90, 170, 250};
  std::string rows = "name,photo\n";
  for (int n = 0; n < 4; ++n) {
    const std::string photo = "p" + std::to_string(n) + ".jpg";
    ASSERT_TRUE(cardprint_test::WriteOneColourJpeg(dir_ / photo, 16, 16, reds[n], 0, 0));
    rows += "Person " + std::to_string(n) + "," + photo + "\n";
  }
  JobOptions options;
  options.documents = {Write("card.json", R"({"front": [{"type": "text", "x": 500, "y": 10, "text": "{{name}}"},
      {"type": "image", "x": 0, "y": 0, "width": 16, "height": 16, "path": "{{photo}}"}],
      "back": [{"type": "text", "x": 10, "y": 10, "text": "Back of {{name}}"}]})")};
  options.dataFile = Write("rows.csv", rows);
  JobPlan plan;
  std::string error;
  ASSERT_TRUE(BuildJob(options, FixedMeasurer(), &record_, &plan, &error)) << error;
  ASSERT_EQ(plan.pages.size(), 8u);
  EXPECT_EQ(CardCount(plan), 4);
  const FixedMeasurer measurer;
  PreparedPages pages(plan, measurer);
  // Page 6 is asked for twice, after page 1 and again after page 3, so going forward, going back
  // and repeating a page must all give the same content.
  for (const std::size_t page : {0, 1, 6, 7, 2, 3, 6, 4, 5}) {  // in order, and out of it
    const std::size_t card = page / 2;
    const PreparedSide* side = pages.Page(page, &error);
    ASSERT_NE(side, nullptr) << error;
    const std::string name = "Person " + std::to_string(card);
    const std::u16string text = page % 2 == 0 ? std::u16string(name.begin(), name.end())
                                              : u"Back of " + std::u16string(name.begin(), name.end());
    EXPECT_EQ(side->elements[0].text, text) << page;
    ASSERT_EQ(side->elements[0].layout.lines.size(), 1u);
    EXPECT_EQ(side->elements[0].layout.lines[0].text, text);
    // Backs hold a single text element, so elements[1] exists only on fronts.
    if (page % 2 == 1) continue;
    ASSERT_NE(side->elements[1].picture, nullptr);
    EXPECT_NEAR(side->elements[1].picture->rgb[0], reds[card], 3) << page;
  }
}

}  // namespace
}  // namespace cardprint
