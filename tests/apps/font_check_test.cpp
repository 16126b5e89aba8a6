/*
 * Checks font lookup against the fonts installed on the machine, so DejaVu Sans must be present
 * there.
 */
#include "font_check.h"

#include <gtest/gtest.h>

namespace cardprint {
namespace {

TEST(FontCheck, InstalledFamiliesPassAndOthersAreNamed) {
  EXPECT_EQ(MatchedFamily("DejaVu Sans"), "DejaVu Sans");
  CardDocument doc;
  Element text;
  text.kind = ElementKind::Text;
  text.font = "dejavu sans";  // names compare without regard to case
  Element missing = text;
  missing.font = "No Such Family 12345";
  doc.sides.push_back(Side{{text, missing}});
  const std::vector<std::string> notes = FontSubstitutions({doc});
  // One note for two elements: the installed family adds none, even when written in lower case.
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].rfind("font \"No Such Family 12345\" is not installed", 0), 0u) << notes[0];
}

}  // namespace
}  // namespace cardprint
