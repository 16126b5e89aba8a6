// The document sheet's dialogs worked from the command line, and what the next print takes from them on
// the virtual printer: colour correction in the panels, the overlay area, the head values of the job
// header; the ribbon information as the printer gives it; a ribbon chosen by hand kept as chosen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_runner.h"

namespace cardprint_test {
namespace {

class CliDialogs : public ::testing::Test {
 protected:
  std::string Transcript(unsigned number) const {
    char name[16];
    std::snprintf(name, sizeof name, "%04u", number);
    return ReadFile(cli.root() / "virtual-printer" / "cards" / name / "transcript.txt");
  }
  // A blue band over the top of the card.
  std::filesystem::path Document() const {
    return cli.Write("band.json",
                     R"({"front": [{"type": "rect", "x": 0, "y": 0, "width": 1024, "height": 200, "fill": "#1f4e8c",)"
                     R"( "stroke": "none"}]})");
  }
  RunResult Print() const {
    RunResult r = cli.Run({"print", Document().string()});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    return r;
  }
  RunResult Work(const std::vector<std::string>& commands) const {
    std::vector<std::string> args = {"properties", "document"};
    for (const std::string& c : commands) {
      args.push_back("--do");
      args.push_back(c);
    }
    args.push_back("--apply");
    RunResult r = cli.Run(args);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    return r;
  }
  static std::string LineWith(const std::string& text, const std::string& part) {
    for (const std::string& line : Lines(text))
      if (line.find(part) != std::string::npos) return line;
    return "";
  }
  CliFixture cli;
};

TEST_F(CliDialogs, ColourCorrectionReachesThePanels) {
  Print();
  const RunResult r = Work({"push Color Adjustment", "slide 1902 100", "click Close", "ok"});
  EXPECT_NE(r.out.find("dialog \"Color correction\"  (template 119)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("slider 1902 at 100\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("    1911  text \"100\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("painted: 100 x 100 pixels at (8, 8)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("colorCorrection.redIntensity: 0 -> 100\n"), std::string::npos) << r.out;
  Print();
  const RunResult blank = cli.Run({"print", cli.Write("blank.json", R"({"front": []})").string()});
  ASSERT_EQ(blank.status, 0) << blank.out << blank.err;
  // Red raised to full takes all cyan out of the band: the panel is coded as that of a blank card.
  const std::string before = Transcript(1), after = Transcript(2), empty = Transcript(3);
  EXPECT_NE(LineWith(before, "[cyan image"), LineWith(empty, "[cyan image")) << before;
  EXPECT_EQ(LineWith(after, "[cyan image"), LineWith(empty, "[cyan image")) << after;
  EXPECT_NE(LineWith(after, "[yellow image"), LineWith(empty, "[yellow image")) << after;
}

TEST_F(CliDialogs, RibbonInformationShowsWhatThePrinterSays) {
  ASSERT_EQ(cli.Run({"printer", "set", "ribbon-remaining=123"}).status, 0);
  const RunResult r = Work({"ext Ribbon", "click Close", "ok"});
  EXPECT_NE(r.out.find("dialog \"Ribbon Information\"  (template 109)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("1990  edit \"Ribbon Type:\": \"YMCKO\" (read-only)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("1991  edit \"Remaining Count:\": \"123\" (read-only)"), std::string::npos) << r.out;
}

TEST_F(CliDialogs, OverlayAreaIsWhereTheNextCardIsVarnished) {
  // Right and bottom first: each typed value is checked against the others as the box is left.
  const RunResult r = Work({"push Front Overlay Varnish", "pick 1231 Selected area overlay varnish", "type 1247 400",
                            "type 1248 300", "type 1245 100", "type 1246 50", "click Close", "ok"});
  EXPECT_NE(r.out.find("the dialog ended (result 1)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("frontOverlay.type: 0 -> 2\n"), std::string::npos) << r.out;
  Print();
  const std::string t = Transcript(1);
  EXPECT_NE(t.find("vL 100 50 300 250 1\n"), std::string::npos) << t;
  EXPECT_NE(t.find("IV 31 -- overlay printed"), std::string::npos) << t;
}

TEST_F(CliDialogs, RefusedCoordinateIsSaidAndKeptOut) {
  const RunResult r = cli.Run({"properties", "document", "--do", "push Front Overlay Varnish", "--do",
                               "pick 1231 Selected area overlay varnish", "--do", "type 1245 100", "--do", "ok",
                               "--do", "click Close", "--do", "ok", "--apply"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Invalid coordinates."), std::string::npos) << r.out;  // left must stay below right (0)
  EXPECT_NE(cli.Run({"settings", "show"}).out.find("frontOverlay.left = 0\n"), std::string::npos);
}

TEST_F(CliDialogs, HeadSettingsReachTheJobHeader) {
  const RunResult r = Work({"push Head Settings", "slide 1803 9", "click Close", "ok"});
  EXPECT_NE(r.out.find("head.yellowIntensity: 4 -> 9\n"), std::string::npos) << r.out;
  Print();
  const std::string t = Transcript(1);
  EXPECT_NE(t.find("+$L 0 9\n"), std::string::npos) << t;
  EXPECT_EQ(t.find("+$L 0 4\n"), std::string::npos) << t;
}

TEST_F(CliDialogs, RibbonChosenByHandIsNotReplacedByThePrinters) {
  ASSERT_EQ(cli.Run({"printer", "set", "ribbon-code=5"}).status, 0);  // the printer says YMCKOK
  ASSERT_EQ(cli.Run({"settings", "set", "manualRibbon=3", "printBothSides=1"}).status, 0);  // YMCKO by hand
  const RunResult r = Work({"Front and Back=Front YMCKO, Back YMCKO", "ok"});
  EXPECT_NE(r.out.find("\"Front and Back\" is \"Front YMCKO, Back YMCKO\""), std::string::npos) << r.out;
  const std::string shown = cli.Run({"settings", "show"}).out;
  EXPECT_NE(shown.find("ribbonType = 0\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("panelPlan = 1\n"), std::string::npos) << shown;
}

}  // namespace
}  // namespace cardprint_test
