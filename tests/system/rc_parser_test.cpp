/*
 * Feeds short resource scripts held in string literals to the parser and checks either the error
 * text or the parsed strings and dialogs. The broken scripts run through one parameterised test,
 * each with the piece of message it must produce. The good scripts check that ids are computed
 * from defines and that styles keep their written form.
 */
#include <string>

#include <gtest/gtest.h>

#include "rc_parser.h"

namespace {

struct BadScript {
  // Also used as the generated test's name, so it must be unique and hold only letters and digits.
  const char* name;
  const char* source;
  const char* message;  // part of the error
};

void PrintTo(const BadScript& c, std::ostream* os) { *os << c.name; }

class RcParserErrorTest : public ::testing::TestWithParam<BadScript> {};

TEST_P(RcParserErrorTest, RefusesWithTheLine) {
  rc::ResourceFile file;
  std::string error;
  EXPECT_FALSE(rc::ParseResourceFile("bad.rc", GetParam().source, file, error));
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
  // The message must start with the file name given to the parser; a find anywhere in the text
  // would not prove that.
  EXPECT_EQ(error.rfind("bad.rc", 0), 0u) << error;
}

// In the first case the string opens on the third line, after STRINGTABLE and BEGIN, and the error
// has to give that line, not the one where the input ends.
INSTANTIATE_TEST_SUITE_P(
    Scripts, RcParserErrorTest,
    ::testing::Values(BadScript{"OpenString", "STRINGTABLE\nBEGIN\n 1 \"no end\nEND\n", "bad.rc:3: string without"},
                      BadScript{"TwiceTheSameId", "STRINGTABLE\nBEGIN\n 1 \"a\"\n 1 \"b\"\nEND\n", "string 1 twice"},
                      BadScript{"UnknownName", "STRINGTABLE\nBEGIN\n IDS_NOPE \"a\"\nEND\n", "unknown string id"},
                      BadScript{"NoText", "STRINGTABLE\nBEGIN\n 7\nEND\n", "has no text"},
                      BadScript{"NoEnd", "STRINGTABLE\nBEGIN\n 7 \"x\"\n", "without END"},
                      BadScript{"UnknownControl", "1 DIALOGEX 0,0,10,10\nBEGIN\n SLIDER \"x\", 1, 0,0,1,1\nEND\n",
                                "unknown control"},
                      BadScript{"BadEscape", "STRINGTABLE\nBEGIN\n 1 \"\\q\"\nEND\n", "unknown escape"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RcParser, ReadsStringsWithDefinesAndExpressions) {
  rc::ResourceFile file;
  std::string error;
  const char* source =
      "#define BASE 2000\n"
      "#define NEXT (BASE + 9)\n"
      "STRINGTABLE { NEXT, \"nine\" BASE \"zero\" }\n";
  ASSERT_TRUE(rc::ParseResourceFile("ok.rc", source, file, error)) << error;
  ASSERT_EQ(file.strings.size(), 2u);
  // NEXT expands to (BASE + 9), so 2000 + 9 = 2009. It stays first although its id is the larger:
  // strings keep the order of the script. The comma after an id is optional, and braces can
  // replace BEGIN and END.
  EXPECT_EQ(file.strings[0].id, 2009);
  EXPECT_EQ(file.strings[0].text, u"nine");
  EXPECT_EQ(file.strings[1].id, 2000);
}

TEST(RcParser, KeepsDialogStylesAsWrittenAndTheirValuesWhenKnown) {
  rc::ResourceFile file;
  std::string error;
  const char* source =
      "#define IDD_TOOLS 104\n"
      "IDD_TOOLS DIALOG 1, 2, 3, 4\n"
      "STYLE 0x80000000L | 0x40\n"
      "CAPTION \"Tools\"\n"
      "BEGIN\n"
      "  ICON 1, 5, 10, 20\n"
      "  COMBOBOX 7, 1, 2, 3, 4, CBS_DROPDOWNLIST | WS_VSCROLL\n"
      "END\n";
  ASSERT_TRUE(rc::ParseResourceFile("ok.rc", source, file, error)) << error;
  ASSERT_EQ(file.dialogs.size(), 1u);
  const rc::Dialog& dialog = file.dialogs[0];
  EXPECT_EQ(dialog.id, 104);
  EXPECT_FALSE(dialog.extended);
  ASSERT_TRUE(dialog.style.value.has_value());
  // The two numbers are joined bit by bit: 0x80000000 | 0x40 = 0x80000040.
  EXPECT_EQ(*dialog.style.value, 0x80000040L);
  ASSERT_EQ(dialog.controls.size(), 2u);
  EXPECT_EQ(dialog.controls[0].kind, "ICON");
  EXPECT_EQ(dialog.controls[0].id, 5);
  // The numbers after ICON are its text, id, x and y, so y is 20; width and height may be left
  // out.
  EXPECT_EQ(dialog.controls[0].y, 20);
  EXPECT_EQ(dialog.controls[1].style.text, "CBS_DROPDOWNLIST | WS_VSCROLL");
  // The script defines neither style name, so there is no number to give and only the written text
  // is kept.
  EXPECT_FALSE(dialog.controls[1].style.value.has_value());
}

}  // namespace
