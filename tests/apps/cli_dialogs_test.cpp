// The document sheet's dialogs worked from the command line, and what the next print takes from them on
// the virtual printer: colour correction in the panels, the overlay area, the head values of the job
// header; the ribbon information as the printer gives it; a ribbon chosen by hand kept as chosen; the
// hologram test cards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "picture_loading.h"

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

// Hologram test cards of each type on a printer with a hologram ribbon: the printer's picture of the
// panel shows where the varnish went.
struct HologramCase {
  const char* name;
  std::vector<std::string> area;  // commands in the area dialog
  bool box, belowLeft, belowRight;  // varnish in the box 100..500 x 50..300, below it, at the bottom right
};
void PrintTo(const HologramCase& c, std::ostream* os) { *os << c.name; }

class CliHologram : public ::testing::TestWithParam<HologramCase> {
 protected:
  CliFixture cli;
};

// Share of dark dots in a box of the picture.
double DarkShare(const std::filesystem::path& png, int left, int top, int right, int bottom) {
  cardprint::RgbPicture picture;
  std::string error;
  if (!cardprint::LoadPicture(png, &picture, &error)) return -1;
  int dark = 0, all = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x, ++all) {
      const std::uint8_t* p = &picture.rgb[(static_cast<std::size_t>(y) * picture.width + x) * 3];
      dark += p[0] + p[1] + p[2] < 3 * 128 ? 1 : 0;
    }
  }
  return static_cast<double>(dark) / all;
}

TEST_P(CliHologram, TestCardIsVarnishedWhereTheAreaSays) {
  const HologramCase& c = GetParam();
  ASSERT_EQ(cli.Run({"printer", "set", "ribbon-code=19"}).status, 0);
  ASSERT_EQ(cli.Run({"printer", "set", "panel-pictures=on"}).status, 0);
  // White on the left half, black on the right: the varnish goes where the bitmap is black, as ink would.
  std::string bitmap = "BM";
  auto put32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) bitmap.push_back(static_cast<char>(v >> (8 * i))); };
  auto put16 = [&](std::uint16_t v) { for (int i = 0; i < 2; ++i) bitmap.push_back(static_cast<char>(v >> (8 * i))); };
  put32(14 + 40 + 8 + 4 * 2);
  put32(0);
  put32(14 + 40 + 8);
  put32(40);
  put32(2);  // two dots across, two rows
  put32(2);
  put16(1);
  put16(1);
  for (int i = 0; i < 6; ++i) put32(0);
  put32(0x00FFFFFF);  // colour table: the dialog takes index 0 as black, 1 as white whatever it says
  put32(0);
  for (int row = 0; row < 2; ++row) put32(0x80);  // first dot index 1 (white), second index 0 (black)
  const std::filesystem::path file = cli.Write("halves.bmp", bitmap);
  std::vector<std::string> args = {"properties", "document", "--do", "ok", "--do", "push Hologram Varnish", "--do",
                                   "check Enable", "--do", "click 1290"};
  for (std::string command : c.area) {
    if (command == "file") command = "file " + file.string();
    args.insert(args.end(), {"--do", command});
  }
  for (const char* command : {"click Close", "type Copies 1", "click Print Hologram Overlay Varnish", "click Close", "ok"})
    args.insert(args.end(), {"--do", command});
  const RunResult r = cli.Run(args);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("waiting for the 1 job the dialogs sent to leave the printer"), std::string::npos) << r.out;
  const std::filesystem::path panel = cli.root() / "virtual-printer" / "cards" / "0001" / "front-hologram.png";
  ASSERT_TRUE(std::filesystem::exists(panel)) << r.out;
  const double box = DarkShare(panel, 110, 60, 490, 290);
  const double belowLeft = DarkShare(panel, 110, 320, 490, 630);
  const double belowRight = DarkShare(panel, 530, 320, 1010, 630);
  EXPECT_EQ(box, c.box ? 1.0 : 0.0);
  EXPECT_EQ(belowLeft, c.belowLeft ? 1.0 : 0.0);
  EXPECT_EQ(belowRight, c.belowRight ? 1.0 : 0.0);
}

const std::vector<std::string> kBox = {"type 1277 500", "type 1278 300", "type 1275 100", "type 1276 50"};

std::vector<std::string> Pick(const std::string& type, const std::vector<std::string>& then) {
  std::vector<std::string> commands = {"pick 1261 " + type};
  commands.insert(commands.end(), then.begin(), then.end());
  return commands;
}

INSTANTIATE_TEST_SUITE_P(
    Types, CliHologram,
    ::testing::Values(HologramCase{"full", {}, true, true, true},
                      HologramCase{"area", Pick("Selected area hologram overlay varnish", kBox), true, false, false},
                      HologramCase{"blank", Pick("Selected area blank", kBox), false, true, true},
                      HologramCase{"bitmap", Pick("Bitmap-based hologram overlay varnish", {"file"}), false, false,
                                   true}));

}  // namespace
}  // namespace cardprint_test
