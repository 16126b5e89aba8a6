#include "job_building.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include <unistd.h>

#include "fixed_measurer.h"

namespace cardprint {
namespace {

class JobBuilding : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/cardprint-jobs-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    record_.dm.dmCopies = 1;
    record_.dm.dmOrientation = 2;
    record_.settings.ribbonType = 0;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name) << text;
    return (dir_ / name).string();
  }
  std::filesystem::path dir_;
  card::CardDevmode record_{};
};

constexpr const char* kFrontOnly = R"({"front": [{"type": "text", "x": 1, "y": 1, "text": "{{name}}"}]})";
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
  ASSERT_EQ(plan.pages.size(), 4u);
  EXPECT_TRUE(plan.pages[3].elements.empty());
  EXPECT_EQ(CardCount(plan), 2);
  EXPECT_EQ(plan.documentName, "two.json");
}

TEST_F(JobBuilding, CommandLineWinsOverTheDocument) {
  JobOptions options;
  options.documents = {Write("two.json", kTwoSided)};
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
  ASSERT_EQ(plan.pages.size(), 3u);
  EXPECT_EQ(plan.pages[2].elements[0].text, u"Cy");
  EXPECT_EQ(plan.documentName, "one.json (rows.csv)");
}

TEST_F(JobBuilding, BadInputIsRefusedAndTheRecordIsKept) {
  const card::CardDevmode before = record_;
  struct Case {
    std::vector<std::string> settings;
    std::string data;
    const char* message;
  };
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
    EXPECT_EQ(std::memcmp(&before, &record_, sizeof before), 0);
  }
}

// A quoted value with a comma is longer than the others: it shrinks to stay on the card, and only it.
TEST_F(JobBuilding, ALongDataValueShrinksToTheCardEdge) {
  JobOptions options;
  options.documents = {Write("badge.json", R"({"front": [{"type": "text", "x": 400, "y": 210, "text": "{{name}}", "size": 64}]})")};
  options.dataFile = Write("staff.csv", "name,role\nAnn Example,Engineer\n\"Cy Placeholder, Jr.\",Manager\n");
  JobPlan plan;
  std::string error;
  ASSERT_TRUE(BuildJob(options, FixedMeasurer(), &record_, &plan, &error)) << error;
  ASSERT_EQ(plan.pages.size(), 2u);
  EXPECT_EQ(plan.pages[0].elements[0].layout.size, 64);
  const TextLayout& cut = plan.pages[1].elements[0].layout;
  ASSERT_EQ(cut.lines.size(), 1u);
  EXPECT_EQ(cut.lines[0].text, u"Cy Placeholder, Jr.");
  EXPECT_LT(cut.size, 64);
  EXPECT_LE(400 + FixedMeasurer().Width(TextStyle{"DejaVu Sans", cut.size, false}, cut.lines[0].text), kCardLong);
  EXPECT_FALSE(cut.clip);

  // A value too long even to shrink is refused with its row.
  options.dataFile = Write("staff.csv", "name,role\nAnn Example,Engineer\n" + std::string(120, 'W') + ",Manager\n");
  JobPlan refused;
  EXPECT_FALSE(BuildJob(options, FixedMeasurer(), &record_, &refused, &error));
  EXPECT_NE(error.find("front[0] (text): \"WWWW"), std::string::npos) << error;
  EXPECT_NE(error.find("(" + (dir_ / "staff.csv").string() + ":3)"), std::string::npos) << error;
}

}  // namespace
}  // namespace cardprint
