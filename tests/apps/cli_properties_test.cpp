// The document property sheet from the command line, and the record the next print takes from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_runner.h"

namespace cardprint_test {
namespace {

// The text of the sheet the command printed last ("after the changes:" when there were changes).
std::string LastSheet(const std::string& out) {
  const std::size_t after = out.find("after the changes:\n");
  return after == std::string::npos ? out : out.substr(after);
}

bool HasLine(const std::string& text, const std::string& line) {
  for (const std::string& l : Lines(text))
    if (l == line) return true;
  return false;
}

class CliProperties : public ::testing::Test {
 protected:
  std::filesystem::path Card(unsigned number) const {
    char name[16];
    std::snprintf(name, sizeof name, "%04u", number);
    return cli.root() / "virtual-printer" / "cards" / name;
  }
  std::filesystem::path Document() const {
    return cli.Write("one.json", R"({"front": [{"type": "text", "x": 50, "y": 50, "text": "Hello"}]})");
  }
  CliFixture cli;
};

TEST_F(CliProperties, SheetShowsItsSixteenItemsWithOptionsSelectionsAndStates) {
  const RunResult r = cli.Run({"properties", "document"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_GE(lines.size(), 17u) << r.out;
  EXPECT_EQ(lines[0], "Quilo Tessel Card Printer");
  const char* names[16] = {"Paper / Output",   "Orientation",           "180º Rotation",   "Color Adjustment",
                           "Ribbon",           "Print on both sides",   "Front and Back",  "Monochrome Conversion",
                           "Black Panel",      "Black Bitmap",          "Front Overlay Varnish", "Back Overlay Varnish",
                           "Hologram Varnish", "Head Settings",         "Printing Mode",   "Copies"};
  for (int i = 0; i < 16; ++i) {
    const std::string index = (i < 10 ? " " : "") + std::to_string(i) + " ";
    EXPECT_EQ(lines[i + 1].rfind(index, 0), 0u) << lines[i + 1];
    EXPECT_NE(lines[i + 1].find(names[i]), std::string::npos) << lines[i + 1];
  }
  // The virtual printer: YMCKO ribbon, one side, the stored default's selections.
  EXPECT_EQ(lines[5], " 4 Ribbon: [YMCKO]  <Ribbon Info>");
  EXPECT_EQ(lines[9], " 8 Black Panel: Do Not Use Use Always [Text Only] Except in Color Picture");
  EXPECT_EQ(lines[10], " 9 Black Bitmap: [Off] On  (disabled)");
  EXPECT_EQ(lines[12], "11 Back Overlay Varnish [button]  (disabled)");
  EXPECT_EQ(lines[16], "15 Copies: 1 (0 to 999)");
  // The virtual printer has an encoder; the fresh root's record said none, and opening the sheet corrected it.
  EXPECT_NE(r.out.find("updated the stored settings from what the printer reports:\nencoder.present: 0 -> 1\n"),
            std::string::npos)
      << r.out;
}

TEST_F(CliProperties, SelectionChangesTheDependentItemsInTheOrderGiven) {
  // "Black Bitmap" follows "Black Panel": usable only with "Except in Color Picture".
  const RunResult bitmap = cli.Run({"properties", "document", "--select", "black panel=Except in Color Picture",
                                    "--select", "Black Bitmap=On"});
  ASSERT_EQ(bitmap.status, 0) << bitmap.out << bitmap.err;
  const std::string after = LastSheet(bitmap.out);
  EXPECT_TRUE(HasLine(after, " 8 Black Panel: Do Not Use Use Always Text Only [Except in Color Picture]")) << after;
  EXPECT_TRUE(HasLine(after, " 9 Black Bitmap: Off [On]")) << after;
  EXPECT_NE(bitmap.out.find("not stored: --apply"), std::string::npos) << bitmap.out;

  // The other order asks for a disabled item and is refused.
  const RunResult reversed = cli.Run({"properties", "document", "--select", "Black Bitmap=On", "--select",
                                      "Black Panel=Except in Color Picture"});
  EXPECT_EQ(reversed.status, 2) << reversed.out;
  EXPECT_NE(reversed.err.find("\"Black Bitmap\" is disabled"), std::string::npos) << reversed.err;

  // Both sides with the first YMCKO plan: black panel off, monochrome conversion on, four rotations.
  const RunResult sides = cli.Run({"properties", "document", "--select", "Print on both sides=Yes"});
  ASSERT_EQ(sides.status, 0) << sides.out << sides.err;
  const std::string both = LastSheet(sides.out);
  EXPECT_NE(both.find(" 8 Black Panel: Do Not Use Use Always [Text Only] Except in Color Picture  (disabled)"),
            std::string::npos)
      << both;
  EXPECT_TRUE(HasLine(both, " 7 Monochrome Conversion: [Diffusion] Halftone Regular Barcode")) << both;
  EXPECT_NE(both.find("180º Rotation: [[None]] Front Back Front"), std::string::npos) << both;

  // Without --apply nothing was stored.
  EXPECT_NE(cli.Run({"settings", "show"}).out.find("blackPanel = 2\n"), std::string::npos);
}

TEST_F(CliProperties, AppliedChangeIsSeenByTheNextPrint) {
  ASSERT_EQ(cli.Run({"printer", "set", "panel-pictures=on"}).status, 0);  // so a black panel would show as a file
  const auto doc = Document();
  ASSERT_EQ(cli.Run({"print", doc.string()}).status, 0);
  EXPECT_NE(ReadFile(Card(1) / "card.txt").find("front: yellow magenta cyan black overlay\n"), std::string::npos)
      << ReadFile(Card(1) / "card.txt");

  const RunResult apply = cli.Run({"properties", "document", "--select", "Black Panel=Do not use", "--select",
                                   "Copies=2", "--apply"});
  ASSERT_EQ(apply.status, 0) << apply.out << apply.err;
  EXPECT_NE(apply.out.find("stored as the default settings of \"Quilo Tessel Card Printer\""), std::string::npos);
  EXPECT_NE(apply.out.find("blackPanel: 2 -> 0\n"), std::string::npos) << apply.out;
  EXPECT_NE(apply.out.find("dmCopies: 1 -> 2\n"), std::string::npos) << apply.out;

  const RunResult print = cli.Run({"print", doc.string()});
  ASSERT_EQ(print.status, 0) << print.out << print.err;
  EXPECT_EQ(print.out.rfind("cards printed: 2 of 2", 0), 0u) << print.out;
  for (unsigned card : {2u, 3u}) {
    EXPECT_NE(ReadFile(Card(card) / "card.txt").find("front: yellow magenta cyan overlay\n"), std::string::npos)
        << ReadFile(Card(card) / "card.txt");
    EXPECT_FALSE(std::filesystem::exists(Card(card) / "front-black.png"));
    EXPECT_EQ(ReadFile(Card(card) / "transcript.txt").find("black printed"), std::string::npos);
  }
  // The sheet opens on what it stored.
  const RunResult again = cli.Run({"properties", "document"});
  EXPECT_TRUE(HasLine(again.out, " 8 Black Panel: [Do Not Use] Use Always Text Only Except in Color Picture"))
      << again.out;
}

TEST_F(CliProperties, PrintTakesItsRecordThroughTheSettingsLibrary) {
  // A stored ribbon the printer does not have: the settings library's default asks the printer and corrects
  // the record of the job and the stored default, which reading the stored record alone would not.
  ASSERT_EQ(cli.Run({"settings", "set", "ribbonType=6"}).status, 0);
  const RunResult print = cli.Run({"print", Document().string()});
  ASSERT_EQ(print.status, 0) << print.out << print.err;
  EXPECT_NE(ReadFile(Card(1) / "card.txt").find("front: yellow magenta cyan black overlay\n"), std::string::npos)
      << ReadFile(Card(1) / "card.txt");
  const std::string shown = cli.Run({"settings", "show"}).out;
  EXPECT_NE(shown.find("ribbonType = 0\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("encoder.present = 1\n"), std::string::npos) << shown;
}

struct SheetError {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* message;
};
void PrintTo(const SheetError& c, std::ostream* os) { *os << c.name; }

class CliPropertiesErrors : public ::testing::TestWithParam<SheetError> {
 protected:
  CliFixture cli;
};

TEST_P(CliPropertiesErrors, SayWhyAndChangeNothing) {
  const SheetError& c = GetParam();
  // The first opening brings the stored record up to date with what the printer reports; after that only
  // the changes could alter it.
  ASSERT_EQ(cli.Run({"properties", "document"}).status, 0);
  const std::string before = cli.Run({"settings", "show"}).out;
  ASSERT_FALSE(before.empty());
  // A valid change first: the refused one after it must take that one back too.
  std::vector<std::string> args = {"properties", "document", "--select", "Copies=7"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  args.push_back("--apply");
  const RunResult r = cli.Run(args);
  EXPECT_EQ(r.status, c.status) << r.out << r.err;
  EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("stored as the default"), std::string::npos) << r.out;
  EXPECT_EQ(cli.Run({"settings", "show"}).out, before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliPropertiesErrors,
    ::testing::Values(
        SheetError{"unknown_item", {"--select", "Black Panle=Text Only"}, 2, "no item \"Black Panle\"; none of the changes was made"},
        SheetError{"unknown_option", {"--select", "Black Panel=Never"}, 2, "\"Black Panel\" has no option \"Never\""},
        SheetError{"disabled_item", {"--select", "Black Bitmap=On"}, 2, "\"Black Bitmap\" is disabled"},
        SheetError{"copies_out_of_range", {"--select", "Copies=1000"}, 2, "\"Copies\" takes 0 to 999"},
        SheetError{"not_a_button", {"--push", "Copies"}, 2, "\"Copies\" cannot be pressed"},
        SheetError{"unknown_button", {"--push", "Nothing"}, 2, "no item \"Nothing\""},
        SheetError{"no_equals", {"--select", "Black Panel"}, 2, "expected ITEM=OPTION"},
        SheetError{"unknown_printer", {"--printer", "Nobody"}, 1, "printer \"Nobody\" is not known"}));

}  // namespace
}  // namespace cardprint_test
