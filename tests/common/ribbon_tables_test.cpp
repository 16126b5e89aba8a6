/*
 * Checks the ribbon and model lookups against numbers and texts written out by hand. Besides
 * ordinary inputs, several lookups get values outside their range, to pin down the fallback they
 * return. The tests share no state and can run in any order.
 */
#include "common/ribbon_tables.h"

#include <gtest/gtest.h>

#include "common/card_settings.h"

namespace {

// Several codes can lead to one type, as 2 and 14 both give 0. Code 0 and codes beyond the list,
// such as 29 and 0xFFFF, give 15, the type named "None".
TEST(RibbonTables, CodeToType) {
  struct Case {
    WORD code;
    WORD type;
  } cases[] = {{0, 15}, {1, 14},  {2, 0},  {14, 0},  {3, 6},   {15, 6},  {4, 7},  {5, 8},
               {6, 5},  {7, 1},   {13, 1}, {16, 2},  {17, 3},  {18, 10}, {19, 4}, {20, 4},
               {21, 9}, {22, 11}, {25, 11}, {23, 12}, {27, 12}, {28, 13}, {29, 15}, {0xFFFF, 15}};
  for (const Case& c : cases) EXPECT_EQ(card::RibbonTypeOfCode(c.code), c.type) << "code " << c.code;
}

TEST(RibbonTables, ManualToType) {
  // Choices count from 1, so choice 1 is expected[0], type 8. Choices 0 and 11 lie outside and
  // give type 1, not the 15 that an unknown code gets.
  const WORD expected[] = {8, 7, 0, 12, 1, 6, 5, 2, 3, 4};
  for (WORD m = 1; m <= 10; ++m) EXPECT_EQ(card::RibbonTypeOfManual(m), expected[m - 1]);
  EXPECT_EQ(card::RibbonTypeOfManual(0), 1);
  EXPECT_EQ(card::RibbonTypeOfManual(11), 1);
}

TEST(RibbonTables, PlanCountsAndTexts) {
  EXPECT_EQ(card::PanelPlanCount(card::kRibbonYMCKO, true), 3);
  EXPECT_EQ(card::PanelPlanCount(card::kRibbonYMCKUv, true), 3);
  EXPECT_EQ(card::PanelPlanCount(card::kRibbonYMCK, true), 2);
  EXPECT_EQ(card::PanelPlanCount(card::kRibbonYMCKOK, true), 4);
  EXPECT_EQ(card::PanelPlanCount(card::kRibbonYMCKOK, false), 1);
  // Asking for both sides does not promise several plans: this ribbon still has one.
  EXPECT_EQ(card::PanelPlanCount(card::kRibbonKd, true), 1);

  auto ymckok = card::PanelPlans(card::kRibbonYMCKOK, 0, true);
  ASSERT_EQ(ymckok.count, 4);
  EXPECT_EQ(ymckok.texts[3], "Front YMCK, Back K");
  EXPECT_EQ(card::PanelPlans(card::kRibbonYMCKOK, 0, false).texts[0], "Front YMCKO");
  EXPECT_EQ(card::PanelPlans(card::kRibbonMono, card::kMonoHologram, true).texts[0], "Front and Back Hologram");
  // An unknown monochrome kind still gets a printable plan, while the unknown type 99 below gets
  // "None".
  EXPECT_EQ(card::PanelPlans(card::kRibbonMono, 7, false).texts[0], "Front K");
  EXPECT_EQ(card::PanelPlans(99, 0, true).texts[0], "None");
}

TEST(RibbonTables, NamesAndModels) {
  EXPECT_EQ(card::RibbonTypeName(1), "Kresin");
  EXPECT_EQ(card::RibbonTypeName(14), "Unknown Monochrome");
  EXPECT_EQ(card::RibbonTypeName(15), "None");
  EXPECT_EQ(card::ModelClassOf("Tessel 5600 V1.07"), 5);
  EXPECT_EQ(card::ModelClassOf("Tessel 3600/5600"), 3);  // class 3 is looked for first
  EXPECT_EQ(card::ModelClassOf(""), 0);
  EXPECT_TRUE(card::SupportsBothSides("x5600"));
  EXPECT_FALSE(card::SupportsBothSides("3600"));
  EXPECT_TRUE(card::IsShortEncoderModel("Tessel 2610"));
  // The first argument decides whether the mode counts: with 0 the mode 2 becomes 0, with 1 it
  // stays 2.
  EXPECT_EQ(card::EffectivePrintingMode(0, 2), 0);
  EXPECT_EQ(card::EffectivePrintingMode(1, 2), 2);
}

}  // namespace
