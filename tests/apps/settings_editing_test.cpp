/*
 * Feeds field and value pairs to ApplyAssignments and checks both the number that lands in the
 * settings record and the message given on refusal. Accepted words and digits must end as the same
 * stored number, while a refused value must leave the ribbon type as it was. The message checks
 * look for fragments, so the wording around them is free to change.
 */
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
    // Each row gets a zeroed record, so a value stored by one row cannot make the next one pass.
    card::CardDevmode record{};
    std::string error;
    ASSERT_TRUE(ApplyAssignments(&record, {{c.field, c.value}}, "", &error)) << c.value << ": " << error;
    EXPECT_EQ(record.settings.printBothSides, c.number) << c.value;
  }
  card::CardDevmode record{};
  std::string error;
  ASSERT_TRUE(ApplyAssignments(&record, {{"ribbonType", "ymcko"}}, "", &error)) << error;
  EXPECT_EQ(card::RibbonTypeName(record.settings.ribbonType), "YMCKO");
  // The record holds YMCKO by now, so a refused "rainbow" that still wrote something would show up
  // against this copy.
  const card::CardDevmode before = record;
  EXPECT_FALSE(ApplyAssignments(&record, {{"printBothSides", "maybe"}}, "", &error));
  EXPECT_FALSE(ApplyAssignments(&record, {{"ribbonType", "rainbow"}}, "", &error));
  EXPECT_EQ(record.settings.ribbonType, before.settings.ribbonType);
}

// A refused value of a field that takes names says which names it takes; a plain number field says its range only.
TEST(SettingsEditing, ARefusedValueNamesWhatTheFieldTakes) {
  const struct {
    const char* field;
    const char* value;
    const char* told;
  } cases[] = {
      {"printBothSides", "maybe", "(yes or no, 1 or 0)"},
      {"ribbonType", "rainbow", "YMCKO, Kresin, KdO"},
      {"ribbonType", "99", "Clear Varnish"},
      {"dmCopies", "0", "outside 1..32767"},
  };
  for (const auto& c : cases) {
    card::CardDevmode record{};
    std::string error;
    EXPECT_FALSE(ApplyAssignments(&record, {{c.field, c.value}}, "", &error)) << c.value;
    EXPECT_NE(error.find(c.told), std::string::npos) << c.value << ": " << error;
  }
  card::CardDevmode record{};
  std::string error;
  ASSERT_FALSE(ApplyAssignments(&record, {{"dmCopies", "0"}}, "", &error));
  // The bracket opens the list of accepted words in the yes or no message, so a plain number field
  // must have none.
  EXPECT_EQ(error.find('('), std::string::npos) << error;
}

}  // namespace
}  // namespace cardprint
