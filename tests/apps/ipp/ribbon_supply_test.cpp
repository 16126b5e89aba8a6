/*
 * Tests the step from a printer's raw answers to what PAPPL reports. LeadingNumber takes the count
 * from an answer, SupplyOf and ReasonsOf derive a level and reason flags from one RibbonState, and
 * ReasonOfMessageId and OneLine turn error ids and message texts into IPP reasons and single
 * lines.
 */
#include "ribbon_supply.h"

#include <gtest/gtest.h>

#include "monitor_reasons.h"

namespace cardipp {
namespace {

TEST(RibbonSupply, LeadingNumberOfAnswers) {
  EXPECT_EQ(LeadingNumber("123\x06"), 123);
  EXPECT_EQ(LeadingNumber("0\x06"), 0);
  // An answer must begin with a digit to count as a number. The literal is split because "\x1541"
  // would be read as one long hex escape.
  EXPECT_FALSE(LeadingNumber("\x15" "41\x04").has_value());
  EXPECT_FALSE(LeadingNumber("").has_value());
  EXPECT_EQ(LeadingNumber("12345678901234"), 123456789) << "at most nine digits are read";
}

// level is a percentage, or -1 when it is unknown; remaining stays empty when there is no count.
// 50 of 200 gives 25 with no reason set, while 20 of 200 gives 10 and is reported as low.
struct LevelCase {
  long code;
  std::optional<long> remaining;
  long full;
  int level;
  pappl_preason_t reasons;
};

class RibbonLevels : public ::testing::TestWithParam<LevelCase> {};

TEST_P(RibbonLevels, LevelAndReasons) {
  const LevelCase& c = GetParam();
  const RibbonState ribbon{c.code, c.remaining, c.full};
  EXPECT_EQ(SupplyOf(ribbon).level, c.level);
  EXPECT_EQ(ReasonsOf(ribbon), c.reasons);
  EXPECT_EQ(SupplyOf(ribbon).type, PAPPL_SUPPLY_TYPE_INK_RIBBON);
}

INSTANTIATE_TEST_SUITE_P(
    Ribbons, RibbonLevels,
    ::testing::Values(LevelCase{-1, std::nullopt, 0, -1, PAPPL_PREASON_NONE},            // not answered
                      LevelCase{0, std::nullopt, 0, 0, PAPPL_PREASON_MARKER_SUPPLY_EMPTY},  // no ribbon
                      LevelCase{1, std::nullopt, 0, -1, PAPPL_PREASON_NONE},            // not counted
                      LevelCase{2, 200, 200, 100, PAPPL_PREASON_NONE},
                      LevelCase{2, 50, 200, 25, PAPPL_PREASON_NONE},
                      LevelCase{2, 20, 200, 10, PAPPL_PREASON_MARKER_SUPPLY_LOW},
                      LevelCase{2, 0, 200, 0, PAPPL_PREASON_MARKER_SUPPLY_EMPTY},
                      LevelCase{2, 80, 0, 100, PAPPL_PREASON_NONE}));  // first count seen is full

TEST(RibbonSupply, CountedRibbonsAreThoseTheMonitorAsksAbout) {
  for (const long code : {0L, 1L, 7L, 13L, 18L, 21L}) EXPECT_FALSE(RibbonIsCounted(code)) << code;
  for (const long code : {2L, 3L, 6L, 14L, 17L, 22L}) EXPECT_TRUE(RibbonIsCounted(code)) << code;
}

TEST(MonitorReasons, PrinterErrorsBecomeTheirIppReasons) {
  EXPECT_EQ(ReasonOfMessageId(31), PAPPL_PREASON_MEDIA_EMPTY);
  EXPECT_EQ(ReasonOfMessageId(6), PAPPL_PREASON_MEDIA_JAM);
  EXPECT_EQ(ReasonOfMessageId(4), PAPPL_PREASON_MARKER_SUPPLY_EMPTY);
  EXPECT_EQ(ReasonOfMessageId(9), PAPPL_PREASON_COVER_OPEN);
  EXPECT_EQ(ReasonOfMessageId(8), PAPPL_PREASON_DOOR_OPEN);
  EXPECT_EQ(ReasonOfMessageId(2206), PAPPL_PREASON_MARKER_SUPPLY_LOW);
  EXPECT_EQ(ReasonOfMessageId(34), PAPPL_PREASON_OTHER);
  // Line breaks at either end are dropped, and the one between the sentences becomes a single
  // space.
  EXPECT_EQ(OneLine(u"\nCover Open.\nClose Cover to continue.\n"), "Cover Open. Close Cover to continue.");
}

}  // namespace
}  // namespace cardipp
