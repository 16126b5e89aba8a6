/*
 * Checks how a print request's card options are written into a CardDevmode record by
 * ApplyCardRequest and read back as keywords by KeywordOf. Each test starts from the record made
 * by Record, and a refused request must leave that record unchanged.
 */
#include "card_options.h"

#include <gtest/gtest.h>

#include "common/settings_defaults.h"

namespace cardipp {
namespace {

// Everything is zero except the copy count, so a nonzero setting after a call was put there by the
// request.
card::CardDevmode Record() {
  card::CardDevmode record{};
  record.dm.dmCopies = 1;
  return record;
}

TEST(CardOptions, KeywordsSetTheirFieldsAndOverlayCoversBothSides) {
  card::CardDevmode record = Record();
  CardRequest request;
  request.vendor = {{"card-ribbon", "kresin"}, {"card-black-panel", "text-only"}, {"card-overlay", "none"}};
  std::string error;
  ASSERT_TRUE(ApplyCardRequest(request, &record, &error)) << error;
  EXPECT_EQ(record.settings.manualRibbon, 5);
  EXPECT_EQ(record.settings.blackPanel, 2);
  // One card-overlay keyword sets the overlay of both sides.
  EXPECT_EQ(record.settings.frontOverlay.type, 1);
  EXPECT_EQ(record.settings.backOverlay.type, 1);
  for (const CardOption& option : CardOptions()) EXPECT_TRUE(KeywordOf(option, record).has_value()) << option.name;
  EXPECT_EQ(*KeywordOf(*FindCardOption("card-ribbon"), record), "kresin");
}

TEST(CardOptions, UnknownKeywordLeavesTheRecordAsItWas) {
  card::CardDevmode record = Record();
  record.settings.blackPanel = 3;
  CardRequest request;
  request.twoSided = true;
  // Two-sided printing and a black panel value accompany the unknown overlay, so a record written
  // before the whole request was checked would show here.
  request.vendor = {{"card-black-panel", "always"}, {"card-overlay", "hologram"}};
  std::string error;
  EXPECT_FALSE(ApplyCardRequest(request, &record, &error));
  EXPECT_NE(error.find("card-overlay"), std::string::npos) << error;
  EXPECT_EQ(record.settings.blackPanel, 3);
  EXPECT_EQ(record.settings.printBothSides, 0);
}

TEST(CardOptions, SidesCopiesAndMonochrome) {
  card::CardDevmode record = Record();
  CardRequest request;
  request.twoSided = true;
  request.copies = 5000;  // beyond what the record holds: capped
  request.monochrome = true;
  // An option name the application does not know is passed over, unlike an unknown value of a
  // known option, which fails the request.
  request.vendor = {{"some-other-vendor", "x"}};
  std::string error;
  ASSERT_TRUE(ApplyCardRequest(request, &record, &error)) << error;
  EXPECT_EQ(record.settings.printBothSides, 1);
  EXPECT_EQ(record.dm.dmCopies, 999);
  EXPECT_EQ(record.settings.blackPanel, 1) << "a monochrome side goes to the black panel whole";
}

TEST(CardOptions, ValuesWithoutAKeywordHaveNone) {
  card::CardDevmode record = Record();
  record.settings.frontOverlay.type = 4;  // bitmap-based: set in the property sheet, not offered here
  EXPECT_FALSE(KeywordOf(*FindCardOption("card-overlay"), record).has_value());
}

}  // namespace
}  // namespace cardipp
