// The document property sheet from the command line, and the record the next print takes from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "tests/window/bitmap_files.h"

namespace cardprint_test {
namespace {

// The text of the sheet the command printed last.
std::string LastSheet(const std::string& out) {
  // Searches from the end because a run with selections can print the sheet more than once. The
  // result runs from that heading to the end of the output, so it also holds what was printed
  // after the sheet. With no sheet at all, the whole output comes back, and a failing check can
  // still show it.
  const std::size_t last = out.rfind("sheet \"");
  return last == std::string::npos ? out : out.substr(last);
}

// Compares whole lines, not parts of them. The sheet tests depend on this: an item's line without
// the ending "  -- disabled" matches only while the item is enabled, where a plain substring
// search would accept both states.
bool HasLine(const std::string& text, const std::string& line) {
  for (const std::string& l : Lines(text))
    if (l == line) return true;
  return false;
}

// Every text appears in the output, each after the one before.
template <std::size_t N>
void ExpectSaidInOrder(const std::string& out, const char* const (&said)[N]) {
  // Position from which the next text is searched. It only moves forward, so a text that occurs
  // only before the previous match counts as missing.
  std::size_t at = 0;
  for (const char* text : said) {
    const std::size_t found = out.find(text, at);
    if (found == std::string::npos) {
      // Reports the text and the position reached, then leaves, since the later texts have no
      // position to be searched from. The failure is not fatal: the calling test goes on with its
      // remaining checks.
      ADD_FAILURE() << text << "\nafter " << at << " in\n" << out;
      return;
    }
    // The search resumes at the start of the match, not behind it, so neighbouring texts may
    // overlap. Two equal entries in a row would both be met by one occurrence, so each entry needs
    // words of its own.
    at = found;
  }
}

// GoogleTest builds a new fixture object for each test, so every test works with its own
// CliFixture. Settings that one test stores through it are not meant to be a starting point for
// another.
class CliProperties : public ::testing::Test {
 protected:
  // Folder of one printed card, its number padded with zeros to four digits: 1 gives "0001". The
  // buffer has room for a 32-bit unsigned number, at most ten digits and the terminator.
  std::filesystem::path Card(unsigned number) const {
    char name[16];
    std::snprintf(name, sizeof name, "%04u", number);
    return cli.root() / "virtual-printer" / "cards" / name;
  }
  // Writes a document with one text on the front and returns its path. The text matters: under the
  // "Text Only" black panel selection it is what brings the black panel into the print.
  std::filesystem::path Document() const {
    return cli.Write("one.json", R"({"front": [{"type": "text", "x": 50, "y": 50, "text": "Hello"}]})");
  }
  CliFixture cli;
};

TEST_F(CliProperties, SheetShowsItsSixteenItemsWithOptionsSelectionsAndStates) {
  const RunResult r = cli.Run({"properties", "document"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  // One heading and sixteen items make 17 lines. This has to be fatal, because the checks below
  // index up to lines[16] without looking at the size again.
  ASSERT_GE(lines.size(), 17u) << r.out;
  EXPECT_EQ(lines[0], "sheet \"Quilo Tessel Card Printer\"");
  const char* names[16] = {"Paper / Output",   "Orientation",           "180º Rotation",   "Color Adjustment",
                           "Ribbon",           "Print on both sides",   "Front and Back",  "Monochrome Conversion",
                           "Black Panel",      "Black Bitmap",          "Front Overlay Varnish", "Back Overlay Varnish",
                           "Hologram Varnish", "Head Settings",         "Printing Mode",   "Copies"};
  for (int i = 0; i < 16; ++i) {
    const std::string index = (i < 10 ? " " : "") + std::to_string(i) + " ";
    // rfind with position 0 can match only at the start of the line, so this is a "starts with"
    // test.
    EXPECT_EQ(lines[i + 1].rfind(index, 0), 0u) << lines[i + 1];
    // The name is searched anywhere in the line because some labels are indented further, such as
    // "  180º Rotation".
    EXPECT_NE(lines[i + 1].find(names[i]), std::string::npos) << lines[i + 1];
  }
  // The virtual printer: YMCKO ribbon, one side, the stored default's selections.
  EXPECT_EQ(lines[5], " 4 Ribbon  list: \"YMCKO\"  (0 \"YMCKO\")  + button \"Ribbon Info\"");
  // The number after "list:" entries is the value kept in the record: "Text Only" is option 2,
  // which "settings show" reports as blackPanel = 2.
  EXPECT_EQ(lines[9], " 8 Black Panel  list: \"Text Only\"  (0 \"Do Not Use\" | 1 \"Use Always\" | 2 \"Text Only\" | 3 \"Except in Color Picture\")");
  EXPECT_EQ(lines[10], " 9 Black Bitmap  choice: \"Off\"  (0 \"Off\" | 1 \"On\")  -- disabled");
  EXPECT_EQ(lines[12], "11 Back Overlay Varnish  button  -- disabled");
  EXPECT_EQ(lines[16], "15 Copies  number: 1 (0 to 999)");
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
  // Only the last sheet counts here. Searching the full output could be satisfied by a line from a
  // sheet printed before the selections took effect.
  const std::string after = LastSheet(bitmap.out);
  // The command named the item "black panel" in lower case, so this also shows that item names are
  // matched without regard to case.
  EXPECT_TRUE(HasLine(after, " 8 Black Panel  list: \"Except in Color Picture\"  (0 \"Do Not Use\" | 1 \"Use Always\" | 2 \"Text Only\" | 3 \"Except in Color Picture\")")) << after;
  EXPECT_TRUE(HasLine(after, " 9 Black Bitmap  choice: \"On\"  (0 \"Off\" | 1 \"On\")")) << after;
  EXPECT_NE(bitmap.out.find("not stored: --apply"), std::string::npos) << bitmap.out;

  // The other order asks for a disabled item and is refused.
  const RunResult reversed = cli.Run({"properties", "document", "--select", "Black Bitmap=On", "--select",
                                      "Black Panel=Except in Color Picture"});
  // Selections are worked through one by one. When "Black Bitmap" is asked for, the black panel is
  // still at "Text Only", so the item is disabled at that moment, and the selection that would
  // enable it comes too late.
  EXPECT_EQ(reversed.status, 2) << reversed.out;
  EXPECT_NE(reversed.err.find("\"Black Bitmap\" is disabled"), std::string::npos) << reversed.err;

  // Both sides with the first YMCKO plan: black panel off, monochrome conversion on, four rotations.
  const RunResult sides = cli.Run({"properties", "document", "--select", "Print on both sides=Yes"});
  ASSERT_EQ(sides.status, 0) << sides.out << sides.err;
  const std::string both = LastSheet(sides.out);
  // A disabled item keeps showing its selection; only the ending tells that it can't be changed.
  EXPECT_TRUE(HasLine(both, " 8 Black Panel  list: \"Text Only\"  (0 \"Do Not Use\" | 1 \"Use Always\" | 2 \"Text Only\" | 3 \"Except in Color Picture\")  -- disabled")) << both;
  // No "  -- disabled" at the end of the expected line, so the whole-line comparison also proves
  // that the item is enabled.
  EXPECT_TRUE(HasLine(both, " 7 Monochrome Conversion  list: \"Diffusion\"  (0 \"Diffusion\" | 1 \"Halftone Regular\" | 2 \"Barcode\")"))
      << both;
  // "Front & Back" keeps its "&": no letter follows it, so it marks no mnemonic.
  EXPECT_TRUE(HasLine(both, " 2   180º Rotation  list: \"[None]\"  (0 \"[None]\" | 1 \"Front\" | 2 \"Back\" | 3 \"Front & Back\")"))
      << both;

  // Without --apply nothing was stored.
  EXPECT_NE(cli.Run({"settings", "show"}).out.find("blackPanel = 2\n"), std::string::npos);
}

// Prints the same document before and after a stored change. The first print proves that the black
// panel is there to begin with; without it, the missing black afterwards would prove nothing.
TEST_F(CliProperties, AppliedChangeIsSeenByTheNextPrint) {
  ASSERT_EQ(cli.Run({"printer", "set", "panel-pictures=on"}).status, 0);  // so a black panel would show as a file
  const auto doc = Document();
  ASSERT_EQ(cli.Run({"print", doc.string()}).status, 0);
  EXPECT_NE(ReadFile(Card(1) / "card.txt").find("front: yellow magenta cyan black overlay\n"), std::string::npos)
      << ReadFile(Card(1) / "card.txt");

  // "Do not use" differs in case from the listed "Do Not Use", so option names are matched without
  // regard to case as well.
  const RunResult apply = cli.Run({"properties", "document", "--select", "Black Panel=Do not use", "--select",
                                   "Copies=2", "--apply"});
  ASSERT_EQ(apply.status, 0) << apply.out << apply.err;
  EXPECT_NE(apply.out.find("stored as the default settings of \"Quilo Tessel Card Printer\""), std::string::npos);
  // Each stored change is reported as field, old value and new value, here the option numbers:
  // from 2 "Text Only" to 0 "Do Not Use".
  EXPECT_NE(apply.out.find("blackPanel: 2 -> 0\n"), std::string::npos) << apply.out;
  EXPECT_NE(apply.out.find("dmCopies: 1 -> 2\n"), std::string::npos) << apply.out;

  const RunResult print = cli.Run({"print", doc.string()});
  ASSERT_EQ(print.status, 0) << print.out << print.err;
  // The command line names no number of copies, so the 2 can only come from the stored Copies=2.
  EXPECT_EQ(print.out.rfind("cards printed: 2 of 2", 0), 0u) << print.out;
  // The first print used card 1, so the two copies are cards 2 and 3.
  for (unsigned card : {2u, 3u}) {
    EXPECT_NE(ReadFile(Card(card) / "card.txt").find("front: yellow magenta cyan overlay\n"), std::string::npos)
        << ReadFile(Card(card) / "card.txt");
    // The missing file means something only because panel-pictures was switched on at the start of
    // the test.
    EXPECT_FALSE(std::filesystem::exists(Card(card) / "front-black.png"));
    EXPECT_EQ(ReadFile(Card(card) / "transcript.txt").find("black printed"), std::string::npos);
  }
  // The sheet opens on what it stored.
  const RunResult again = cli.Run({"properties", "document"});
  // A new run has to read the selection back from the stored record, as no state of the earlier
  // command's sheet is passed to it.
  EXPECT_TRUE(HasLine(again.out, " 8 Black Panel  list: \"Do Not Use\"  (0 \"Do Not Use\" | 1 \"Use Always\" | 2 \"Text Only\" | 3 \"Except in Color Picture\")"))
      << again.out;
}

TEST_F(CliProperties, PrintTakesItsRecordThroughTheSettingsLibrary) {
  // A stored ribbon the printer does not have: the settings library's default asks the printer and corrects
  // the record of the job and the stored default, which reading the stored record alone would not.
  ASSERT_EQ(cli.Run({"settings", "set", "ribbonType=6"}).status, 0);
  // No property sheet is opened before this print, so the correction checked below can't have come
  // from opening one.
  const RunResult print = cli.Run({"print", Document().string()});
  ASSERT_EQ(print.status, 0) << print.out << print.err;
  // The panels of a YMCKO ribbon are named on the card, though the stored record asked for ribbon
  // type 6.
  EXPECT_NE(ReadFile(Card(1) / "card.txt").find("front: yellow magenta cyan black overlay\n"), std::string::npos)
      << ReadFile(Card(1) / "card.txt");
  const std::string shown = cli.Run({"settings", "show"}).out;
  // The correction reached the stored default and not just this job: ribbonType went from 6 to 0,
  // the option number of "YMCKO" in the sheet.
  EXPECT_NE(shown.find("ribbonType = 0\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("encoder.present = 1\n"), std::string::npos) << shown;
}

TEST_F(CliProperties, ScriptedTranscriptAnswersTheBoxAndWorksTheSheetToItsEnd) {
  // A stored ribbon the printer does not have: opening the sheet says so in a message box first.
  ASSERT_EQ(cli.Run({"settings", "set", "ribbonType=6"}).status, 0);
  // One command per line; the "#" line and the empty line are not commands and take no part in the
  // run. The undo is needed for the script to continue: with both sides selected the black panel
  // is disabled, and "Black Panel=Use Always" would be refused.
  const auto script = cli.Write("sheet.txt",
                                "# answer the ribbon message, then work the sheet\n"
                                "ok\n"
                                "Print on both sides=Yes\n"
                                "\n"
                                "undo\n"
                                "Black Panel=Use Always\n"
                                "push Head Settings\n"
                                "slide Black (Kr) 6\n"
                                "click Close\n");
  // The --do commands follow the script's lines in the same session. The script leaves the sheet
  // open, so the last "ok" is what closes it, and --apply then stores the result.
  const RunResult r = cli.Run({"properties", "document", "--script", script.string(), "--do", "Copies=3", "--do",
                               "ok", "--apply"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The array's length is deduced by ExpectSaidInOrder, so entries can be added without keeping a
  // count. They must stay in the order in which the output says them.
  const char* said[] = {
      "message box \"Quilo Tessel Card Printer\"\n  Ribbon changed to YMCKO.\n  buttons: OK (default)\n> ok\npressed OK\n"
      "sheet \"Quilo Tessel Card Printer\"\n",
      "> Print on both sides=Yes\n\"Print on both sides\" is \"Yes\"\n",
      "> undo\nundone\n",
      "> Black Panel=Use Always\n\"Black Panel\" is \"Use Always\"\n",
      // The dialog the button opens takes the commands until it ends; then the sheet is in front again.
      "> push Head Settings\ndialog \"Head Settings\"  (template 107)\n",
      "> slide Black (Kr) 6\nslider 1801 at 6\n",
      "    1812  text \"6\"\n",
      "> click Close\nclicked 1605 \"Close\"; the dialog ended (result 1605)\ndialog \"Head Settings\" ended (result "
      "1605)\npressed \"Head Settings\"\nsheet \"Quilo Tessel Card Printer\"\n",
      "> Copies=3\n\"Copies\" is 3\n",
      "> ok\nthe sheet closed with OK\nstored as the default settings of \"Quilo Tessel Card Printer\"\n",
  };
  ExpectSaidInOrder(r.out, said);
  // Undo took the two-sided change back before the later changes were made.
  const std::string shown = cli.Run({"settings", "show"}).out;
  EXPECT_NE(shown.find("printBothSides = 0\n"), std::string::npos) << shown;
  // Option 1 is "Use Always", the selection made after the undo.
  EXPECT_NE(shown.find("blackPanel = 1\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("ribbonType = 0\n"), std::string::npos) << shown;
}

TEST_F(CliProperties, ExampleScriptStoresItsOverlayAreaAndSavesPictures) {
  // Lies below the fixture's own directory, so the pictures stay apart from those of other tests.
  const std::filesystem::path pictures = cli.dir() / "pictures";
  const RunResult r = cli.Run({"properties", "document", "--script", (ExamplesDir() / "overlay-area.script").string(),
                               "--apply", "--pictures", pictures.string()});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // These pairs depend on the contents of overlay-area.script: a change to the example's area has
  // to be made here too.
  for (const char* change : {"frontOverlay.type: 0 -> 2\n", "frontOverlay.left: 0 -> 120\n", "frontOverlay.top: 0 -> 80\n",
                             "frontOverlay.right: 0 -> 700\n", "frontOverlay.bottom: 0 -> 400\n"}) {
    EXPECT_NE(r.out.find(change), std::string::npos) << change << r.out;
  }
  // The sheet, the dialog as it opened and after each of its five changes, the sheet again.
  EXPECT_NE(r.out.find("8 pictures in " + pictures.string()), std::string::npos) << r.out;
  // Pictures are numbered in the order they are taken. The first sheet is 001, the dialog's six
  // are 002 to 007 and the closing sheet is 008, so these two names check the first picture and
  // the last one of the dialog.
  EXPECT_TRUE(std::filesystem::exists(pictures / "001-sheet-quilo-tessel-card-printer.png"));
  EXPECT_TRUE(std::filesystem::exists(pictures / "007-dialog-front-overlay-varnish.png"));
}

TEST_F(CliProperties, FileDialogAsksForThePathAndTheDialogTakesIt) {
  // A white picture of 1024 by 640 dots with a black rectangle in it, 300 wide and 200 high.
  windowtest::Picture area{1024, 640, std::vector<ULONG>(1024 * 640, 0xFFFFFF)};
  // Dots are stored row by row, so a row starts at y * 1024. The first dot blackened is 100 * 1024
  // + 100 = 102500. The factor has to stay equal to the picture's width.
  for (LONG y = 100; y < 300; ++y)
    for (LONG x = 100; x < 400; ++x) area.dots[static_cast<std::size_t>(y * 1024 + x)] = 0;
  const std::filesystem::path bitmap = cli.dir() / "area.bmp";
  windowtest::SaveFile(bitmap.string(), windowtest::BitmapFileOf(area, 1, false));
  // The same option is picked twice: the first pick is answered with "cancel", and the second
  // shows that the file dialog opens again afterwards and can still take a path.
  const RunResult r = cli.Run({"properties", "document", "--do", "push Front Overlay Varnish", "--do",
                               "pick 1231 Bitmap - based overlay varnish", "--do", "cancel", "--do",
                               "pick 1231 Bitmap - based overlay varnish", "--do", "file " + bitmap.string(), "--do",
                               "click Close", "--do", "ok", "--apply"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // Cancelled first, then answered with the path: the dialog shows what it took.
  EXPECT_NE(r.out.find("> cancel\nthe file dialog was cancelled\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("> file " + bitmap.string() + "\nchose \"" + bitmap.string() + "\"\n"), std::string::npos)
      << r.out;
  // The path must show up in the dialog's own edit field, not just in the echo of the command.
  EXPECT_NE(r.out.find("1255  edit \"Bitmap-based overlay varnish\": \"" + bitmap.string() + "\""), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("frontOverlay.type: 0 -> 4\n"), std::string::npos) << r.out;
}

// The run is given --apply, so the missing "ok" is the only reason for storing nothing.
TEST_F(CliProperties, ScriptThatEndsWithTheSheetOpenCancelsIt) {
  const RunResult r = cli.Run({"properties", "document", "--do", "Black Panel=Use Always", "--apply"});
  // Status 1 sets this ending apart from a refused command, which gives 2.
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("the sheet was cancelled\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("note: the commands ended with the sheet open"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("the sheet did not close with OK; nothing was stored"), std::string::npos) << r.err;
  EXPECT_NE(cli.Run({"settings", "show"}).out.find("blackPanel = 2\n"), std::string::npos);
}

TEST_F(CliProperties, DeviceSheetTranscriptSetsTheEncoderTheNextCardIsWrittenWith) {
  ASSERT_EQ(cli.Run({"printer", "set", "model=Tessel 5600 X1.2"}).status, 0);
  const auto script = cli.Write("device.txt",
                                "push Encoder Settings\n"
                                "click Low Coercivity\n"
                                "click Reversed\n"
                                "# of eleven characters two do not fit: each is refused with a message\n"
                                "type Start of data: ${ABCDEFGHI\n"
                                "ok\n"
                                "ok\n"
                                "type Start of data: ${\n"
                                "click Advanced settings\n"
                                "pick Density 75 bpi\n"
                                "click Apply\n"
                                "click Apply\n"
                                "push About\n"
                                "click OK\n");
  // There is no --apply here: on the device sheet the encoder dialog's own Apply stores the
  // settings.
  const RunResult r = cli.Run({"properties", "device", "--script", script.string(), "--do", "ok"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const char* said[] = {
      "sheet \"Quilo Tessel Printer\"\n 0 Printer Model/Firmware Version  list: \"Tessel 5600 X1.2\"",
      " 1 Encoder Settings  button\n 2 Tools  button\n 3 F/W Download  button\n",
      "> push Encoder Settings\ndialog \"Encoder settings\"  (template 104)\n",
      "> click Low Coercivity\nclicked 1621 \"Low Coercivity\": checked\n",
      "> type Start of data: ${ABCDEFGHI\nmessage box \"Quilo Tessel Card Printer\"\n"
      "  Start of data and End of data take at most 9 characters.\n",
      "edit 1601 now holds \"${ABCDEFG\"\n",
      "> click Advanced settings\ndialog \"Advanced settings\"  (template 105)\n",
      "> click Apply\nclicked 1654 \"Apply\"; the dialog ended (result 1)\n",
      "> click Apply\nclicked 1655 \"Apply\"; the dialog ended (result 1)\n",
      "> push About\ndialog \"About \"  (template 102)\n",
      "    2068  text \"Version 7.00.08\"\n",
      "  painted: 78 x 54 pixels at (11, 14)",
      "> ok\n",
  };
  ExpectSaidInOrder(r.out, said);
  // The printer was configured, and the stored record keeps the settings for new documents.
  const std::string state = cli.Run({"printer", "state"}).out;
  // The printer's state and the stored record number the same choices differently: low coercivity
  // is 0 here and 1 in the record, reversed is 1 here and 0 there. Expected values can't be copied
  // from one list to the other.
  for (const char* line : {"encoder-coercivity=0", "encoder-position=1", "density1=75", "density2=75", "density3=210"})
    EXPECT_TRUE(HasLine(state, line)) << line << "\n" << state;
  const std::string shown = cli.Run({"settings", "show"}).out;
  for (const char* line : {"encoder.coercivity = 1", "encoder.position = 0", "encoder.startOfData = ${",
                           "encoder.track1.density = 0"})
    EXPECT_TRUE(HasLine(shown, line)) << line << "\n" << shown;

  // The next card's stripe is written with them.
  const RunResult print = cli.Run({"print", (ExamplesDir() / "badge.json").string()});
  ASSERT_EQ(print.status, 0) << print.out << print.err;
  // Nothing was printed earlier in this test, so the badge is card 1.
  const std::string magnetic = ReadFile(Card(1) / "magnetic.txt");
  for (const char* line : {"track1=B4217^EXAMPLE/ANN^2912", "coercivity=low", "position=reversed",
                           "track1-encoding=A 7 bits 75 bpi", "track2-encoding=B 5 bits 75 bpi"})
    EXPECT_TRUE(HasLine(magnetic, line)) << line << "\n" << magnetic;
}

// The encoder settings are stored when they are applied: a refused command later cancels the sheet but does not
// take them back, and the run says what was stored rather than that nothing was.
TEST_F(CliProperties, DeviceSheetCancelledAfterAnApplySaysWhatTheToolsStored) {
  // The first three commands open the encoder dialog, change it and apply it. The last one names a
  // control that does not exist, which makes the run fail after something has already been stored.
  const RunResult r = cli.Run({"properties", "device", "--do", "push Encoder Settings", "--do", "click Low Coercivity",
                               "--do", "click Apply", "--do", "click Nothing Here"});
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  // This is the wording used when a refused command leaves everything as it was. Here it would be
  // untrue, so it must not appear.
  EXPECT_EQ(r.err.find("none of the changes was made"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("what its tools sent to the printer or stored stays"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("the tools stored in the default settings of \"Quilo Tessel Card Printer\":\n"
                       "encoder.coercivity: 2 -> 1\n"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(HasLine(cli.Run({"settings", "show"}).out, "encoder.coercivity = 1"));
}

TEST_F(CliProperties, DeviceSheetToolsTranscriptReachesTheVirtualPrinter) {
  // Gives the printer recognisable values, so that the texts expected in the information dialog
  // can be traced back to these fields.
  for (const char* field : {"model=Tessel 5600 X1.0 0iD", "serial=QT-77", "head-resistance=1300", "panels-printed=42"})
    ASSERT_EQ(cli.Run({"printer", "set", field}).status, 0) << field;
  // The file is 14 + 1 + 6 = 21 bytes long, the size expected from the printer's state below.
  // "\x41" needs a literal of its own: a hex escape takes in all hex digits that follow, and in
  // "\x41abcdef" the letters would become part of it.
  const auto firmware = cli.Write("fw.bin", std::string("QTFWHDR0Q5600A") + "\x41" + "abcdef");
  // The line after "click Select File" is the bare path, which answers the file dialog without the
  // word "file" in front. "yes" confirms the offsets and "ok" answers the message of the firmware
  // download.
  const auto script = cli.Write("tools.txt",
                                "push Device Information\n"
                                "click Close\n"
                                "push Single Feed\n"
                                "click Enable Single Feed Support\n"
                                "click Apply\n"
                                "push Tools\n"
                                "pick 1968 Printer Parameters\n"
                                "click Print\n"
                                "type Front X: 10\n"
                                "click Set Offsets\n"
                                "yes\n"
                                "click Close\n"
                                "push F/W Download\n"
                                "click Select File\n" +
                                    firmware.string() +
                                    "\n"
                                    "click Start Firmware Download\n"
                                    "ok\n"
                                    "click Close\n");
  const RunResult r = cli.Run({"properties", "device", "--script", script.string(), "--do", "ok"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const char* const said[] = {
      "> push Device Information\ndialog \"Device Information\"  (template 124)\n",
      "    1334  edit \"Model/Firmware Version:\": \"Tessel 5600 X1.0 0iD\" (read-only)\n",
      "    1335  edit \"Serial Number:\": \"QT-77\" (read-only)\n",
      "    1339  edit \"Head Resistance:\": \"1300\" (read-only)\n",
      "    1336  edit \"Magnetic Encoder:\": \"Yes\" (read-only)\n",
      "    1337  edit \"Smart card:\": \"Contact Encoder and MIFARE\" (read-only)\n",
      "    1332  edit \"Ribbon Type:\": \"YMCKO\" (read-only)\n",
      "    1338  edit \"Panels printed:\": \"42\" (read-only)\n",
      "> push Single Feed\ndialog \"Single Feed Options\"  (template 123)\n",
      "  1328  text \"Current Status : Disabled\"\n",
      "> push Tools\ndialog \"Tools\"  (template 112)\n",
      "> click Set Offsets\nmessage box \"Quilo Tessel Card Printer\"\n"
      "  Warning/Confirmation: You are about to change your printer offsets. Do you want to continue?\n",
      "> push F/W Download\ndialog \"Firmware Download\"  (template 116)\n",
      "    1996  text \"Printer F/W\"\n",
      "    1997  text \"0x41FF  Q5600A\"\n",
      "> click Start Firmware Download\nmessage box \"Quilo Tessel Card Printer\"\n"
      "  Please wait until the printer Resets and Initializes.\n",
      "  1995  text \"Firmware DownLoaded Successfully...\"\n",
      "> ok\nthe sheet closed with OK\n",
  };
  ExpectSaidInOrder(r.out, said);
  const std::string state = cli.Run({"printer", "state"}).out;
  // What the dialogs say is not enough: these lines are read from the printer itself, in a
  // separate run after the sheet has closed.
  for (const char* line : {"single-feed=on", "offset-front-x=10", "firmware-downloads=1", "firmware-size=21"})
    EXPECT_TRUE(HasLine(state, line)) << line << "\n" << state;
  // The printer parameters test card came out as a card of its own.
  EXPECT_NE(ReadFile(Card(1) / "card.txt").find("card 1 finished"), std::string::npos);
}

// One refused command line: the arguments added after a valid change, the exit status and a part
// of the error text that must appear.
struct SheetError {
  const char* name;
  std::vector<std::string> args;
  // 2 for an item, option or argument that is refused, 1 for a printer that is not known.
  int status;
  const char* message;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SheetError. Without it, a failing case would be printed as raw bytes instead of by its name.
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
  // Guards the comparison at the end: two empty outputs would be equal and the test would pass
  // without having compared any settings.
  ASSERT_FALSE(before.empty());
  // A valid change first: the refused one after it must take that one back too.
  std::vector<std::string> args = {"properties", "document", "--select", "Copies=7"};
  // The case's arguments go behind "Copies=7", so the valid selection has already been made when a
  // bad one is refused.
  args.insert(args.end(), c.args.begin(), c.args.end());
  // With --apply a change that slipped through would really be stored, and the comparison below
  // would show it.
  args.push_back("--apply");
  const RunResult r = cli.Run(args);
  EXPECT_EQ(r.status, c.status) << r.out << r.err;
  EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("stored as the default"), std::string::npos) << r.out;
  // Compares the full listing, so a change to any setting shown there is noticed, not only one to
  // the copies.
  EXPECT_EQ(cli.Run({"settings", "show"}).out, before);
}

// The first message covers the misspelt name, the cancelled sheet and the undone changes in one
// text. "Black Bitmap" is disabled because the stored black panel is "Text Only", and 1000 is the
// first number above the allowed copies. The case names must stay unique and readable, since they
// are what a failure prints.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliPropertiesErrors,
    ::testing::Values(
        SheetError{"unknown_item", {"--select", "Black Panle=Text Only"}, 2, "no item \"Black Panle\"; the sheet was cancelled: none of the changes was made"},
        SheetError{"unknown_option", {"--select", "Black Panel=Never"}, 2, "\"Black Panel\" has no option \"Never\""},
        SheetError{"disabled_item", {"--select", "Black Bitmap=On"}, 2, "\"Black Bitmap\" is disabled"},
        SheetError{"copies_out_of_range", {"--select", "Copies=1000"}, 2, "\"Copies\" takes 0 to 999"},
        SheetError{"not_a_button", {"--push", "Copies"}, 2, "\"Copies\" is not a button"},
        SheetError{"unknown_button", {"--push", "Nothing"}, 2, "no item \"Nothing\""},
        SheetError{"no_equals", {"--select", "Black Panel"}, 2, "expected ITEM=OPTION"},
        SheetError{"unknown_printer", {"--printer", "Nobody"}, 1, "printer \"Nobody\" is not known"}));

}  // namespace
}  // namespace cardprint_test
