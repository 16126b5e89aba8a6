#include "settings_editing.h"

#include <gtest/gtest.h>

#include "common/ribbon_tables.h"

namespace cardprint {
namespace {

// Values by their names as well as their numbers: a person writes ribbonType=YMCKO, printBothSides=yes.
TEST(SettingsEditing, ValuesTakeTheirNames) {
  const struct {
    const char* field;
    const char* value;
    long number;
  } cases[] = {
      {"printBothSides", "yes", 1}, {"printBothSides", "Off", 0}, {"printBothSides", "1", 1},
      {"printBothSides", "false", 0},
  };
  for (const auto& c : cases) {
    card::CardDevmode record{};
    std::string error;
    ASSERT_TRUE(ApplyAssignments(&record, {{c.field, c.value}}, "", &error)) << c.value << ": " << error;
    EXPECT_EQ(record.settings.printBothSides, c.number) << c.value;
  }
  card::CardDevmode record{};
  std::string error;
  ASSERT_TRUE(ApplyAssignments(&record, {{"ribbonType", "ymcko"}}, "", &error)) << error;
  EXPECT_EQ(card::RibbonTypeName(record.settings.ribbonType), "YMCKO");
  const card::CardDevmode before = record;
  EXPECT_FALSE(ApplyAssignments(&record, {{"printBothSides", "maybe"}}, "", &error));
  EXPECT_FALSE(ApplyAssignments(&record, {{"ribbonType", "rainbow"}}, "", &error));
  EXPECT_EQ(record.settings.ribbonType, before.settings.ribbonType);
}

}  // namespace
}  // namespace cardprint
