/*
 * Checks how {{column}} marks are replaced by the values of a data row, first in a plain string
 * with SubstituteFields and then across a whole document with DocumentForRow. Both draw on the
 * small table built by Table.
 */
#include "field_substitution.h"

#include <gtest/gtest.h>

namespace cardprint {
namespace {

CsvTable Table() {
  CsvTable t;
  t.columns = {"name", "id"};
  t.rows = {{"Ann", "7"}, {"Bo", "8"}};
  // One line number for each row, in step with rows; they begin at 2, as in a file whose first
  // line holds the column names.
  t.rowLines = {2, 3};
  return t;
}

TEST(FieldSubstitution, FillsColumnsAndLeavesUnclosedText) {
  std::string out, error;
  // Rows count from 0, so row 1 is Bo. Spaces inside the braces are ignored, and the last "{{" is
  // copied as it stands.
  ASSERT_TRUE(SubstituteFields("{{name}} #{{ id }} {{id}}{{", Table(), 1, &out, &error));
  EXPECT_EQ(out, "Bo #8 8{{");
}

TEST(FieldSubstitution, UnknownColumnIsAnError) {
  std::string out, error;
  EXPECT_FALSE(SubstituteFields("{{nmae}}", Table(), 0, &out, &error));
  EXPECT_EQ(error, "{{nmae}}: the data file has no column \"nmae\"");
}

TEST(FieldSubstitution, DocumentForRowFillsTextPicturesBarcodeAndMagneticOnly) {
  CardDocument doc;
  doc.source = "d.json";
  Side side;
  for (ElementKind kind : {ElementKind::Text, ElementKind::Image, ElementKind::Barcode, ElementKind::Magnetic,
                           ElementKind::Command}) {
    Element e;
    e.kind = kind;
    e.text = "{{id}}";
    side.elements.push_back(e);
  }
  doc.sides.push_back(side);
  CardDocument filled;
  std::string error;
  ASSERT_TRUE(DocumentForRow(doc, Table(), 0, &filled, &error)) << error;
  const auto& e = filled.sides[0].elements;
  EXPECT_EQ(e[0].text, "7");
  EXPECT_EQ(e[1].text, "7");
  EXPECT_EQ(e[2].text, "7");
  EXPECT_EQ(e[3].text, "7");
  EXPECT_EQ(e[4].text, "{{id}}");  // printer commands are not data
}

}  // namespace
}  // namespace cardprint
