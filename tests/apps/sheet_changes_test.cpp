/*
 * Runs a table of actions and values through SheetChangeText, which builds the text of one change.
 * Select values pass through unchanged, while Push and Ext values gain a "push:" or "ext:" prefix.
 * Refused rows must also give an error.
 */
#include "sheet_changes.h"

#include <gtest/gtest.h>

namespace cardprint {
namespace {

struct ChangeCase {
  SheetAction action;
  const char* value;
  const char* change;  // nullptr: refused
};

TEST(SheetChangeText, TurnsOptionsIntoChangesAndRefusesHalfOnes) {
  // Select needs text on both sides of an equals sign: "a=b=c" passes whole, but "=Text Only" and
  // "Black Panel=" are halves. Push and Ext only need a value that isn't empty.
  const ChangeCase cases[] = {
      {SheetAction::Select, "Black Panel=Text Only", "Black Panel=Text Only"},
      {SheetAction::Select, "15=3", "15=3"},
      {SheetAction::Select, "a=b=c", "a=b=c"},
      {SheetAction::Push, "Head Settings", "push:Head Settings"},
      {SheetAction::Ext, "Ribbon", "ext:Ribbon"},
      // "apply" given as an item stays an item: only --apply stores.
      {SheetAction::Push, "apply", "push:apply"},
      {SheetAction::Select, "Black Panel", nullptr},
      {SheetAction::Select, "=Text Only", nullptr},
      {SheetAction::Select, "Black Panel=", nullptr},
      {SheetAction::Select, "apply", nullptr},
      {SheetAction::Push, "", nullptr},
      {SheetAction::Ext, "", nullptr},
  };
  for (const ChangeCase& c : cases) {
    std::string change, error;
    const bool ok = SheetChangeText(c.action, c.value, &change, &error);
    if (c.change == nullptr) {
      EXPECT_FALSE(ok) << c.value;
      EXPECT_FALSE(error.empty()) << c.value;
    } else {
      EXPECT_TRUE(ok) << c.value << ": " << error;
      EXPECT_EQ(change, c.change);
    }
  }
}

}  // namespace
}  // namespace cardprint
