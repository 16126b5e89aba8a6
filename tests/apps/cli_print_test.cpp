// End to end through the command line: documents printed on the virtual printer of a fresh root.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>

#include <nlohmann/json.hpp>

#include "cli_runner.h"
#include "jpeg_file.h"
#include "picture_loading.h"

namespace cardprint_test {
namespace {

struct Box {
  int left, top, right, bottom;
};

// Dots of a card picture in the box that are darker than mid grey.
int DarkDots(const std::filesystem::path& png, Box box) {
  cardprint::RgbPicture picture;
  std::string error;
  if (!cardprint::LoadPicture(png, &picture, &error)) return -1;
  int dark = 0;
  for (int y = std::max(0, box.top); y < std::min(picture.height, box.bottom); ++y)
    for (int x = std::max(0, box.left); x < std::min(picture.width, box.right); ++x) {
      const std::uint8_t* p = &picture.rgb[(static_cast<std::size_t>(y) * picture.width + x) * 3];
      if (p[0] + p[1] + p[2] < 3 * 128) ++dark;
    }
  return dark;
}

std::filesystem::path CardDir(const CliFixture& cli, unsigned number) {
  char name[16];
  std::snprintf(name, sizeof name, "%04u", number);
  return cli.root() / "virtual-printer" / "cards" / name;
}

// Regions of examples/badge.json, in card dots.
constexpr Box kName{400, 210, 820, 280};
constexpr Box kBars{430, 430, 920, 520};
constexpr Box kPhoto{60, 220, 330, 540};

class CliPrint : public ::testing::Test {
 protected:
  // The virtual printer pictures every panel only when asked; these tests read the panels.
  void AskForPanelPictures() {
    const RunResult r = cli.Run({"printer", "set", "panel-pictures=on"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "panel-pictures=on\n");
  }
  CliFixture cli;
};

TEST_F(CliPrint, BadgePrintsTracksNameBarcodeAndPhotoWhereTheyBelong) {
  AskForPanelPictures();
  const RunResult r = cli.Run({"print", (ExamplesDir() / "badge.json").string()});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_GE(lines.size(), 3u) << r.out;
  EXPECT_EQ(lines[0].rfind("cards printed: 1 of 1", 0), 0u) << r.out;
  const auto card = CardDir(cli, 1);
  EXPECT_EQ(lines[1], (card / "front.png").string());
  EXPECT_EQ(lines[2], (card / "back.png").string());

  const std::string magnetic = ReadFile(card / "magnetic.txt");
  EXPECT_NE(magnetic.find("track1=B4217^EXAMPLE/ANN^2912"), std::string::npos) << magnetic;
  EXPECT_NE(magnetic.find("track2=004217=2912"), std::string::npos) << magnetic;

  // Name and bars in the black resin panel, not in the colour panels; the photo in the colour panels.
  EXPECT_GT(DarkDots(card / "front-black.png", kName), 500);
  EXPECT_GT(DarkDots(card / "front-black.png", kBars), 5000);
  EXPECT_EQ(DarkDots(card / "front-black.png", kPhoto), 0);
  EXPECT_EQ(DarkDots(card / "front-cyan.png", kBars), 0);
  EXPECT_GT(DarkDots(card / "front-cyan.png", kPhoto) + DarkDots(card / "front-magenta.png", kPhoto), 1000);
  // The back is black text only.
  EXPECT_GT(DarkDots(card / "back-black.png", Box{60, 60, 900, 150}), 500);
  EXPECT_EQ(ReadFile(cli.dir() / "none"), "");
  const RunResult jobs = cli.Run({"jobs"});
  EXPECT_EQ(jobs.out, "no jobs\n");
}

// An independent reader of the printed bar code (zbarimg, installed by scripts/setup.sh).
TEST_F(CliPrint, BadgeBarcodeReadsBackWithABarcodeReader) {
  ASSERT_EQ(std::system("command -v zbarimg >/dev/null 2>&1"), 0) << "zbarimg is missing: run scripts/setup.sh";
  ASSERT_EQ(cli.Run({"print", (ExamplesDir() / "badge.json").string()}).status, 0);
  const std::string command = "zbarimg -q --raw '" + (CardDir(cli, 1) / "front.png").string() + "' 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[128] = {};
  const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
  pclose(pipe);
  ASSERT_TRUE(got);
  EXPECT_STREQ(line, "QT-004217\n");
}

TEST_F(CliPrint, StreamThenDecodeGivesTheCardsPrintGives) {
  AskForPanelPictures();
  const std::string badge = (ExamplesDir() / "badge.json").string();
  ASSERT_EQ(cli.Run({"print", badge}).status, 0);
  const auto stream = cli.dir() / "badge.stream";
  const RunResult s = cli.Run({"stream", badge, "-o", stream.string()});
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(cli.Run({"jobs"}).out, "no jobs\n");  // the stream's job does not stay in the queue
  const auto decoded = cli.dir() / "decoded";
  const RunResult d = cli.Run({"decode", stream.string(), "--out", decoded.string()});
  ASSERT_EQ(d.status, 0) << d.out << d.err;
  const auto printed = CardDir(cli, 1);
  const auto read = decoded / "cards" / "0001";
  for (const char* file : {"front-yellow.png", "front-magenta.png", "front-cyan.png", "front-black.png",
                           "back-black.png", "front.png", "back.png", "magnetic.txt"}) {
    SCOPED_TRACE(file);
    const std::string a = ReadFile(printed / file);
    EXPECT_FALSE(a.empty());
    EXPECT_TRUE(a == ReadFile(read / file));
  }
}

// "-" is standard output: the stream alone, byte for byte as written to a file, and no file named "-".
TEST_F(CliPrint, StreamToDashGoesToStandardOutputAlone) {
  const std::string badge = (ExamplesDir() / "badge.json").string();
  const auto stream = cli.dir() / "badge.stream";
  ASSERT_EQ(cli.Run({"stream", badge, "-o", stream.string()}).status, 0);
  const RunResult s = cli.Run({"stream", badge, "-o", "-"});
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_FALSE(std::filesystem::exists("-"));
  EXPECT_TRUE(s.out == ReadFile(stream)) << s.out.size() << " bytes, not " << std::filesystem::file_size(stream);
  EXPECT_NE(s.err.find("cardprint: standard output: " + std::to_string(s.out.size()) + " bytes, 1 card\n"),
            std::string::npos)
      << s.err;
}

// "-" is standard input to decode: the stream piped in reads as the file does.
TEST_F(CliPrint, DecodeOfDashReadsStandardInput) {
  const auto stream = cli.dir() / "badge.stream";
  ASSERT_EQ(cli.Run({"stream", (ExamplesDir() / "badge.json").string(), "-o", stream.string()}).status, 0);
  const RunResult d = cli.RunWithInput({"decode", "-", "--out", (cli.dir() / "decoded").string()}, ReadFile(stream));
  ASSERT_EQ(d.status, 0) << d.out << d.err;
  EXPECT_EQ(Lines(d.out)[0], "cards decoded: 1");
  EXPECT_TRUE(ReadFile(cli.dir() / "decoded/cards/0001/front.png") != "");
}

// Text that prints, but not as written, is told on stderr with the element; text that would leave the
// card is refused before anything is spooled.
TEST_F(CliPrint, TextWithoutAFontIsToldAndTextOffTheCardIsRefused) {
  const auto stream = cli.dir() / "card.stream";
  const RunResult told = cli.Run({"stream", cli.Write("boxes.json", R"({"front": [{"type": "text", "x": 50, "y": 50, "text": "Ann \uDBFF\uDFFD"}]})").string(), "-o", stream.string()});
  ASSERT_EQ(told.status, 0) << told.err;
  EXPECT_NE(told.err.find("cardprint: warning: " + (cli.dir() / "boxes.json").string() +
                          ": front[0] (text): no installed font has U+10FFFD, which print as empty boxes"),
            std::string::npos)
      << told.err;
  const RunResult refused = cli.Run({"stream", cli.Write("long.json", R"({"front": [{"type": "text", "x": 400, "y": 50, "size": 64, "text": "Cy Placeholder, Jr. of Somewhere"}]})").string(), "-o", stream.string()});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("front[0] (text): \"Cy Placeholder, Jr. of Somewhere\" is "), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("would leave the card"), std::string::npos) << refused.err;
}

// A batch's stream is copied out of the spooler a piece at a time: every byte arrives, and every card decodes.
TEST_F(CliPrint, StreamOfABatchLongerThanOnePieceIsWrittenWhole) {
  const auto stream = cli.dir() / "batch.stream";
  const RunResult s = cli.Run({"stream", "--data", (ExamplesDir() / "staff.csv").string(),
                               (ExamplesDir() / "staff-badge.json").string(), "-o", stream.string()});
  ASSERT_EQ(s.status, 0) << s.err;
  const std::uintmax_t size = std::filesystem::file_size(stream);
  EXPECT_GT(size, std::uintmax_t{1} << 20);  // more than one piece
  EXPECT_EQ(s.out, stream.string() + ": " + std::to_string(size) + " bytes, 3 cards\n");
  const RunResult d = cli.Run({"decode", stream.string(), "--out", (cli.dir() / "decoded").string()});
  ASSERT_EQ(d.status, 0) << d.out << d.err;
  EXPECT_EQ(Lines(d.out)[0], "cards decoded: 3");
  EXPECT_NE(ReadFile(cli.dir() / "decoded/cards/0003/magnetic.txt").find("004219=3006"), std::string::npos);
}

// On a fresh root no job start has told the renderer the ribbon yet: stream has one happen first.
TEST_F(CliPrint, StreamOnAFreshRootGivesTheCardsPrintGives) {
  AskForPanelPictures();
  const std::string badge = (ExamplesDir() / "badge.json").string();
  const auto stream = cli.dir() / "badge.stream";
  const RunResult s = cli.Run({"stream", badge, "-o", stream.string()});
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_NE(s.err.find("asking the printer for its ribbon"), std::string::npos) << s.err;
  EXPECT_EQ(cli.Run({"jobs"}).out, "no jobs\n");  // neither the job start's job nor the stream's stays
  const auto decoded = cli.dir() / "decoded";
  ASSERT_EQ(cli.Run({"decode", stream.string(), "--out", decoded.string()}).status, 0);
  ASSERT_EQ(cli.Run({"print", badge}).status, 0);
  const auto printed = CardDir(cli, 1);
  const auto read = decoded / "cards" / "0001";
  for (const char* file : {"front-yellow.png", "front-cyan.png", "front-black.png", "back-black.png", "magnetic.txt"}) {
    SCOPED_TRACE(file);
    const std::string a = ReadFile(printed / file);
    EXPECT_FALSE(a.empty());
    EXPECT_TRUE(a == ReadFile(read / file));
  }
  // The second stream finds the ribbon information and asks nothing.
  const RunResult again = cli.Run({"stream", badge, "-o", stream.string()});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.err.find("asking the printer"), std::string::npos) << again.err;
}

// A preview is the printer's own reading of the job the driver spooled, and the printer never sees it.
TEST_F(CliPrint, PreviewGivesThePicturesAPrintGivesAndLeavesThePrinterAsItWas) {
  const std::string badge = (ExamplesDir() / "badge.json").string();
  ASSERT_EQ(cli.Run({"print", badge}).status, 0);
  const std::string before = cli.Run({"printer", "state"}).out;
  ASSERT_NE(before.find("ribbon-remaining="), std::string::npos) << before;

  const auto folder = cli.dir() / "preview";
  const RunResult r = cli.Run({"preview", badge, "--out", folder.string()});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const auto card = folder / "cards" / "0001";
  EXPECT_EQ(Lines(r.out), (std::vector<std::string>{"cards previewed (nothing printed): 1", (card / "front.png").string(),
                                                     (card / "back.png").string()}));
  for (const char* side : {"front.png", "back.png"}) {
    SCOPED_TRACE(side);
    const std::string printed = ReadFile(CardDir(cli, 1) / side);
    EXPECT_FALSE(printed.empty());
    EXPECT_TRUE(printed == ReadFile(card / side));
  }
  // No card taken, no panel printed, no ribbon used, no job left.
  EXPECT_EQ(cli.Run({"printer", "state"}).out, before);
  EXPECT_EQ(cli.Run({"jobs"}).out, "no jobs\n");

  const RunResult again = cli.Run({"preview", badge, "--out", folder.string()});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("the folder is not empty"), std::string::npos) << again.err;
  EXPECT_EQ(cli.Run({"preview", badge, "--out", folder.string(), "--force"}).status, 0);
}

// A batch preview shows the first rows, one folder a card, each filled from its own row.
TEST_F(CliPrint, PreviewOfABatchGivesAFolderForEachOfItsFirstRows) {
  std::string rows = "name,role,id,expiry\n";
  for (int n = 1; n <= 6; ++n) rows += "Person " + std::to_string(n) + ",Tester,00420" + std::to_string(n) + ",3001\n";
  const std::string csv = cli.Write("six.csv", rows).string();
  const std::string doc = (ExamplesDir() / "staff-badge.json").string();
  struct Case {
    std::vector<std::string> rowsOption;
    std::size_t cards;
  };
  for (const Case& c : {Case{{}, 3}, Case{{"--rows", "2"}, 2}, Case{{"--rows", "50"}, 6}}) {
    const auto folder = cli.dir() / ("rows" + std::to_string(c.cards));
    std::vector<std::string> args = {"preview", "--data", csv, doc, "--out", folder.string()};
    args.insert(args.end(), c.rowsOption.begin(), c.rowsOption.end());
    const RunResult r = cli.Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Lines(r.out)[0], "cards previewed (nothing printed): " + std::to_string(c.cards));
    std::set<std::string> fronts;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "cards"))
      fronts.insert(ReadFile(entry.path() / "front.png"));
    EXPECT_EQ(fronts.size(), c.cards);  // each card its own row's
  }
  EXPECT_EQ(cli.Run({"preview", doc, "--rows", "2", "--out", (cli.dir() / "none").string()}).status, 2);
}

// A folder that holds an earlier decode's cards would show them as this stream's.
TEST_F(CliPrint, DecodeIntoAUsedFolderIsRefusedUnlessItsCardsAreToBeReplaced) {
  const auto batch = cli.dir() / "batch.stream";
  ASSERT_EQ(cli.Run({"stream", "--data", (ExamplesDir() / "staff.csv").string(),
                     (ExamplesDir() / "staff-badge.json").string(), "-o", batch.string()}).status, 0);
  const auto one = cli.dir() / "one.stream";
  ASSERT_EQ(cli.Run({"stream", (ExamplesDir() / "badge.json").string(), "-o", one.string()}).status, 0);
  const std::string out = (cli.dir() / "decoded").string();
  ASSERT_EQ(cli.Run({"decode", batch.string(), "--out", out}).status, 0);
  const RunResult refused = cli.Run({"decode", one.string(), "--out", out});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("the folder is not empty"), std::string::npos) << refused.err;
  EXPECT_TRUE(std::filesystem::exists(cli.dir() / "decoded/cards/0003"));  // left as it was
  const RunResult replaced = cli.Run({"decode", one.string(), "--out", out, "--force"});
  ASSERT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_EQ(Lines(replaced.out)[0], "cards decoded: 1");
  EXPECT_FALSE(std::filesystem::exists(cli.dir() / "decoded/cards/0003"));
}

// A folder for the pictures that is a file, or lies under one, is refused before the job is drawn, and the file
// is left as it was; a folder that is not there yet is made.
TEST_F(CliPrint, PicturesFolderThatIsAFileIsRefusedBeforeTheJobIsDrawn) {
  const auto stream = cli.dir() / "one.stream";
  ASSERT_EQ(cli.Run({"stream", (ExamplesDir() / "badge.json").string(), "-o", stream.string()}).status, 0);
  const std::string before = ReadFile(stream);
  const std::string badge = (ExamplesDir() / "badge.json").string();
  const std::vector<std::vector<std::string>> refused = {
      {"preview", badge, "--out", stream.string()},
      {"preview", badge, "--out", (stream / "sub").string()},
      {"decode", stream.string(), "--out", stream.string(), "--force"},
  };
  for (const auto& args : refused) {
    const RunResult r = cli.Run(args);
    EXPECT_EQ(r.status, 1) << args[0] << " " << args.back();
    EXPECT_EQ(r.out, "") << "refused before anything was drawn";
    EXPECT_NE(r.err.find(stream.string() + " is not a folder"), std::string::npos) << r.err;
  }
  EXPECT_EQ(ReadFile(stream), before);
  EXPECT_EQ(cli.Run({"jobs"}).out, "no jobs\n");
  const RunResult made = cli.Run({"decode", stream.string(), "--out", (cli.dir() / "new/cards-here").string()});
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_TRUE(std::filesystem::exists(cli.dir() / "new/cards-here/cards/0001/front.png"));
}

// A root this user may only read is said as such, in words with the number after them, before anything is
// tried: not as a printer that cannot be reached.
TEST_F(CliPrint, AReadOnlyRootIsSaidInWordsBeforeAnythingIsTried) {
  ASSERT_EQ(cli.Run({"printers"}).status, 0);  // the root is made
  namespace fs = std::filesystem;
  fs::permissions(cli.dir(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  // Folders r-x and files r-- for everyone, or back to rwx and rw- for the owner. Links are left alone: the
  // driver's point into the build.
  const auto readOnly = [&](bool on) {
    const fs::perms folders = on ? fs::perms(0555) : fs::perms(0755), files = on ? fs::perms(0444) : fs::perms(0644);
    fs::permissions(cli.root(), folders);
    for (const auto& entry : fs::recursive_directory_iterator(cli.root()))
      if (!entry.is_symlink()) fs::permissions(entry.path(), entry.is_directory() ? folders : files);
  };
  readOnly(true);
  const std::string expected = "cardprint: cannot write the system root " + cli.root().string() +
                               ": permission denied (error 13)\n";
  const std::vector<std::vector<std::string>> commands = {
      {"print", (ExamplesDir() / "badge.json").string()},
      {"printers", "default", "Quilo Tessel Card Printer"},
      {"settings", "set", "copies=2"},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command[0]);
    const RunResult r = cli.RunUnprivileged(command);
    if (r.status == 127) {
      readOnly(false);
      GTEST_SKIP() << "cardprint cannot be started as an unprivileged user here, and root writes through read-only "
                      "modes: " << r.err;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, expected);
  }
  // Reading the root still works.
  EXPECT_EQ(cli.RunUnprivileged({"printers"}).status, 0);
  readOnly(false);
}

// A printer in an error does not answer the encoder question: that is no "no encoder".
TEST_F(CliPrint, APrinterErrorIsNotTakenForAMissingEncoder) {
  const std::string badge = (ExamplesDir() / "badge.json").string();
  ASSERT_EQ(cli.Run({"printer", "fault", "1"}).status, 0);
  const RunResult error = cli.Run({"print", "-q", "--on-error", "cancel", badge});
  EXPECT_EQ(error.status, 1) << error.out << error.err;
  EXPECT_NE(error.err.find("the printer did not answer whether it has a magnetic encoder"), std::string::npos)
      << error.err;
  EXPECT_NE(error.err.find("OUT OF RIBBON"), std::string::npos) << error.err;
  EXPECT_EQ(error.err.find("encoder.present is 0"), std::string::npos) << error.err;

  ASSERT_EQ(cli.Run({"printer", "button"}).status, 0);
  ASSERT_EQ(cli.Run({"printer", "set", "encoder=off"}).status, 0);
  const RunResult none = cli.Run({"print", "-q", badge});
  EXPECT_EQ(none.status, 2) << none.out << none.err;
  EXPECT_NE(none.err.find("magnetic data needs a magnetic encoder (encoder.present is 0)"), std::string::npos)
      << none.err;
}

// The monitor waits a real printer's panel times; a virtual printer's panels take none, so its job runs
// on a fast clock unless --clock-scale says otherwise, and says so.
TEST_F(CliPrint, AVirtualPrinterRunsOnAFastClockUnlessTold) {
  const std::string badge = (ExamplesDir() / "badge.json").string();
  const auto started = std::chrono::steady_clock::now();
  const RunResult own = cli.RunWithOwnClock({"print", "-q", badge});
  ASSERT_EQ(own.status, 0) << own.out << own.err;
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));  // 40 s in real time
  EXPECT_NE(own.err.find("the clock runs 200 times as fast (--clock-scale 1 for real time)"), std::string::npos)
      << own.err;
  const RunResult told = cli.Run({"print", "-q", badge});
  ASSERT_EQ(told.status, 0) << told.err;
  EXPECT_EQ(told.err.find("times as fast"), std::string::npos) << told.err;
}

// What the printer says of itself, for a person and for a script.
TEST_F(CliPrint, StatusTellsReadinessRibbonAndEncoderOrTheError) {
  ASSERT_EQ(cli.Run({"print", "-q", (ExamplesDir() / "badge.json").string()}).status, 0);
  const RunResult ready = cli.Run({"status"});
  ASSERT_EQ(ready.status, 0) << ready.out << ready.err;
  for (const char* line : {"state: ready\n", "ribbon: YMCKO (code 2), 199 left\n", "magnetic encoder: yes\n",
                           "cards printed: 1\n"})
    EXPECT_NE(ready.out.find(line), std::string::npos) << line << ready.out;
  const RunResult json = cli.Run({"status", "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  const auto object = nlohmann::json::parse(json.out);
  EXPECT_EQ(object["ready"], true);
  EXPECT_EQ(object["ribbon"]["type"], "YMCKO");
  EXPECT_EQ(object["encoder"], true);
  EXPECT_EQ(object["cardsPrinted"], 1);

  ASSERT_EQ(cli.Run({"printer", "fault", "1"}).status, 0);
  const RunResult error = cli.Run({"status", "--json"});
  EXPECT_EQ(error.status, 1);
  const auto failed = nlohmann::json::parse(error.out);
  EXPECT_EQ(failed["ready"], false);
  EXPECT_EQ(failed["error"], "OUT OF RIBBON");
  EXPECT_TRUE(failed["encoder"].is_null());  // not answered is not "no"
}

// For scripts: one object a line per card printed with its pictures, and the queue and printers as objects.
TEST_F(CliPrint, JsonOutputGivesEachCardWithItsPictures) {
  const RunResult r = cli.Run({"print", "-q", "--json", "--data", (ExamplesDir() / "staff.csv").string(),
                               (ExamplesDir() / "staff-badge.json").string()});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 3u) << r.out;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const auto card = nlohmann::json::parse(lines[n]);
    EXPECT_EQ(card["card"], n + 1);
    EXPECT_EQ(card["of"], 3);
    ASSERT_EQ(card["pictures"].size(), 2u) << lines[n];
    for (const auto& picture : card["pictures"]) EXPECT_TRUE(std::filesystem::exists(picture.get<std::string>()));
  }
  EXPECT_EQ(nlohmann::json::parse(cli.Run({"jobs", "--json"}).out)["jobs"].size(), 0u);
  const auto printers = nlohmann::json::parse(cli.Run({"printers", "--json"}).out)["printers"];
  ASSERT_EQ(printers.size(), 1u);
  EXPECT_EQ(printers[0]["port"], "USB001");
  EXPECT_EQ(printers[0]["default"], true);
}

TEST_F(CliPrint, DecodeOfAFileThatIsNoJobStreamFails) {
  const auto junk = cli.Write("junk.stream", "hello\n");
  const RunResult r = cli.Run({"decode", junk.string(), "--out", (cli.dir() / "out").string()});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.err.find("no card in the stream"), std::string::npos) << r.err;
}

TEST_F(CliPrint, PicturePagesPrintAndABadOneIsNamedOnce) {
  AskForPanelPictures();
  // A small JPEG of one colour, stretched over the page.
  const auto jpeg = cli.dir() / "blue.jpg";
  ASSERT_TRUE(WriteOneColourJpeg(jpeg, 64, 40, 0, 0, 200));
  const RunResult r = cli.Run({"print", "--copies", "2", jpeg.string()});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(Lines(r.out)[0].rfind("cards printed: 2 of 2", 0), 0u) << r.out;
  // Blue is laid down as cyan and magenta.
  EXPECT_GT(DarkDots(CardDir(cli, 2) / "front-cyan.png", Box{100, 100, 900, 500}), 100000);
  EXPECT_EQ(DarkDots(CardDir(cli, 2) / "front-yellow.png", Box{100, 100, 900, 500}), 0);

  const auto fake = cli.Write("fake.png", "not a picture");
  const RunResult bad = cli.Run({"print", fake.string()});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err, "cardprint: " + fake.string() + ": not a PNG or JPEG picture\n");
}

// A 2:1 picture on a landscape card (8:5): its left eighth red, the rest blue. Contain leaves white bars above and
// below; cover cuts off the sides, red and all; stretch fills the card with it.
TEST_F(CliPrint, PicturesKeepTheirShapeUnlessToldOtherwise) {
  std::vector<std::uint8_t> dots;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 128; ++x) dots.insert(dots.end(), {std::uint8_t(x < 16 ? 255 : 0), 0, std::uint8_t(x < 16 ? 0 : 255)});
  const auto jpeg = cli.dir() / "two.jpg";
  ASSERT_TRUE(WriteJpeg(jpeg, 128, 64, JpegLayout::Rgb, dots));
  const auto doc = cli.Write("card.json", R"({"front": [{"type": "image", "x": 0, "y": 0, "width": 1024, "height": 640,
                                              "path": "two.jpg"}]})");
  enum Seen { White, Red, Blue };
  struct FitCase {
    std::vector<std::string> args;
    Seen top, left;  // at (512, 20) and (90, 320)
  };
  const FitCase cases[] = {
      {{jpeg.string()}, White, Red},
      {{"--fit", "contain", jpeg.string()}, White, Red},
      {{"--fit", "cover", jpeg.string()}, Blue, Blue},
      {{"--fit", "stretch", jpeg.string()}, Blue, Red},
      {{doc.string()}, White, Red},
  };
  unsigned card = 0;
  for (const FitCase& c : cases) {
    std::vector<std::string> args{"print"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = cli.Run(args);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    cardprint::RgbPicture front;
    std::string error;
    ASSERT_TRUE(cardprint::LoadPicture(CardDir(cli, ++card) / "front.png", &front, &error)) << error;
    const auto seen = [&](int x, int y) {
      const std::uint8_t* p = &front.rgb[(static_cast<std::size_t>(y) * front.width + x) * 3];
      if (p[0] > 200 && p[1] > 200 && p[2] > 200) return White;
      return p[0] > p[2] ? Red : Blue;
    };
    EXPECT_EQ(seen(512, 20), c.top) << c.args[0];
    EXPECT_EQ(seen(90, 320), c.left) << c.args[0];
  }
  const RunResult bad = cli.Run({"print", "--fit", "zoom", jpeg.string()});
  EXPECT_EQ(bad.status, 2) << bad.err;
  EXPECT_NE(bad.err.find("--fit"), std::string::npos) << bad.err;
}

// Pictures of a two-sided job are front, back, front, back...; a last front alone has no back.
TEST_F(CliPrint, PicturesOfATwoSidedJobPairAsFrontAndBack) {
  const RunResult r = cli.Run({"print", "--set", "printBothSides=1", (ExamplesDir() / "printed-badge-front.png").string(),
                               (ExamplesDir() / "printed-badge-back.png").string(), (ExamplesDir() / "photo.png").string()});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(Lines(r.out)[0].rfind("cards printed: 2 of 2", 0), 0u) << r.out;
  EXPECT_TRUE(std::filesystem::exists(CardDir(cli, 1) / "back.png"));
  EXPECT_TRUE(std::filesystem::exists(CardDir(cli, 2) / "front.png"));
  EXPECT_FALSE(std::filesystem::exists(CardDir(cli, 2) / "back.png"));
  EXPECT_FALSE(std::filesystem::exists(CardDir(cli, 3)));
}

TEST_F(CliPrint, CsvBatchOfThreeRowsGivesThreeDistinctCards) {
  AskForPanelPictures();
  const RunResult r = cli.Run({"print", "--data", (ExamplesDir() / "staff.csv").string(),
                               (ExamplesDir() / "staff-badge.json").string()});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(Lines(r.out)[0].rfind("cards printed: 3 of 3", 0), 0u) << r.out;
  std::set<std::string> fronts, tracks;
  for (unsigned n = 1; n <= 3; ++n) {
    fronts.insert(ReadFile(CardDir(cli, n) / "front-black.png"));
    tracks.insert(ReadFile(CardDir(cli, n) / "magnetic.txt"));
  }
  EXPECT_EQ(fronts.size(), 3u);
  EXPECT_EQ(tracks.size(), 3u);
  EXPECT_NE(ReadFile(CardDir(cli, 3) / "magnetic.txt").find("004219=3006"), std::string::npos);
}

TEST_F(CliPrint, PrinterSetChangesOneStateFieldAndRefusesWhatItCannotSet) {
  ASSERT_EQ(cli.Run({"printer", "set", "panel-time-ms=5"}).status, 0);
  EXPECT_NE(cli.Run({"printer", "state"}).out.find("\npanel-time-ms=5\n"), std::string::npos);
  const RunResult unknown = cli.Run({"printer", "set", "colour=blue"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.err.find("colour"), std::string::npos) << unknown.err;
  EXPECT_NE(unknown.err.find("\"cardprint printer state\" lists them"), std::string::npos) << unknown.err;
  const RunResult bad = cli.Run({"printer", "set", "panel-pictures=maybe"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("expects on or off"), std::string::npos) << bad.err;
  EXPECT_EQ(cli.Run({"printer", "set", "panel-pictures"}).status, 2);
}

// --after delays an error by cards; given where it means nothing it is refused, not dropped, and the printer
// is left as it was.
TEST_F(CliPrint, FaultAfterIsRefusedWhereItMeansNothing) {
  const struct {
    std::vector<std::string> args;
    const char* told;
  } cases[] = {
      {{"printer", "state", "--after", "3"}, "--after belongs to \"printer fault CODE\""},
      {{"printer", "button", "--after", "0"}, "--after belongs to \"printer fault CODE\""},
      {{"printer", "set", "panel-time-ms=5", "--after", "1"}, "--after belongs to \"printer fault CODE\""},
      {{"printer", "fault", "silent", "--after", "2"}, "--after goes with an error number"},
  };
  const std::string before = cli.Run({"printer", "state"}).out;
  for (const auto& c : cases) {
    const RunResult r = cli.Run(c.args);
    EXPECT_EQ(r.status, 2) << c.args[1];
    EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
  }
  EXPECT_EQ(cli.Run({"printer", "state"}).out, before);
  ASSERT_EQ(cli.Run({"printer", "fault", "4", "--after", "2"}).status, 0);
  EXPECT_NE(cli.Run({"printer", "state"}).out.find("\npending-error=4\npending-after-cards=2\n"), std::string::npos);
}

// Spooling ends long before the printer does: the job then shows neither a new status nor pages printed (the
// spooler counts none), yet it is moving as long as cards come out of the printer, and must not be deleted as
// stuck once a few seconds have passed. The copies are replayed at once; printing them takes the time.
TEST_F(CliPrint, JobStillPrintingLongAfterItSpooledIsNotTakenForStuck) {
  const auto doc = cli.Write("one.json", R"({"front": [{"type": "text", "x": 50, "y": 50, "text": "Hello"}]})");
  const RunResult r = cli.Run({"print", "-q", "--copies", "150", doc.string()});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(Lines(r.out)[0].rfind("cards printed: 150 of 150", 0), 0u) << r.out;
}

TEST_F(CliPrint, RibbonRequestAnswersTheVirtualPrintersRibbon) {
  const RunResult r = cli.Run({"request", "\\e!RIBBON\\r"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The virtual printer's ribbon code 2 (YMCKO), then ACK.
  EXPECT_EQ(r.out.rfind("2", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("<ACK>\n"), std::string::npos) << r.out;
  ASSERT_EQ(cli.Run({"printer", "fault", "1"}).status, 0);  // any standing error keeps the ribbon
  ASSERT_EQ(cli.Run({"printer", "button"}).status, 0);
  const RunResult again = cli.Run({"request", "\\e!RIBBON\\r"});
  EXPECT_EQ(again.out, r.out) << again.err;
}

// The cleaning's prompts go to the person: each is answered in turn, and a Cancel (or no one left to
// answer) ends the cleaning there instead of every prompt answering itself.
TEST_F(CliPrint, CleaningPromptsAreAskedAndCancelEndsTheCleaning) {
  const char* kFirst = "Remove ribbon";
  const char* kLast = "Insert feeder  cleaning card";
  const RunResult all = cli.RunWithInput({"request", "\\eCLEAN\\r"}, "ok\nok\nok\nok\n");
  ASSERT_EQ(all.status, 0) << all.out << all.err;
  EXPECT_NE(all.err.find(kFirst), std::string::npos) << all.err;
  EXPECT_NE(all.err.find(kLast), std::string::npos) << all.err;
  EXPECT_EQ(all.err.find("no user installed"), std::string::npos) << all.err;

  for (const std::string input : {"cancel\n", ""}) {
    const RunResult cancelled = cli.RunWithInput({"request", "\\eCLEAN\\r"}, input);
    EXPECT_EQ(cancelled.status, 3) << input << cancelled.out << cancelled.err;
    EXPECT_NE(cancelled.err.find(kFirst), std::string::npos) << cancelled.err;
    EXPECT_EQ(cancelled.err.find(kLast), std::string::npos) << cancelled.err;
    EXPECT_NE(cancelled.err.find("cancelled at the printer's prompt"), std::string::npos) << cancelled.err;
  }
}

TEST_F(CliPrint, SettingsSetIsSeenByTheNextPrint) {
  const auto doc = cli.Write("one.json", R"({"front": [{"type": "text", "x": 50, "y": 50, "text": "Hello"}]})");
  const RunResult set = cli.Run({"settings", "set", "dmCopies=2", "head.resinContrast=9"});
  ASSERT_EQ(set.status, 0) << set.out << set.err;
  EXPECT_NE(set.out.find("dmCopies: 1 -> 2"), std::string::npos) << set.out;
  const RunResult show = cli.Run({"settings", "show"});
  EXPECT_NE(show.out.find("dmCopies = 2\n"), std::string::npos);
  const RunResult r = cli.Run({"print", doc.string()});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // Two copies of the card, printed with the stored head setting.
  EXPECT_EQ(Lines(r.out)[0].rfind("cards printed: 2 of 2", 0), 0u) << r.out;
  EXPECT_TRUE(std::filesystem::exists(CardDir(cli, 2) / "front.png"));
  EXPECT_NE(ReadFile(CardDir(cli, 1) / "transcript.txt").find("\n+C 9\n"), std::string::npos);
  const RunResult reset = cli.Run({"settings", "reset"});
  EXPECT_NE(reset.out.find("dmCopies: 2 -> 1"), std::string::npos) << reset.out;
}

TEST_F(CliPrint, SettingsRulesAreAppliedAndSaid) {
  const RunResult r = cli.Run({"settings", "set", "printBothSides=0", "rotate180=3"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("rules changed rotate180: 3 -> 1"), std::string::npos) << r.out;
  const RunResult bad = cli.Run({"settings", "set", "blackPanel=7"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("blackPanel: 7 is outside 0..3"), std::string::npos) << bad.err;
  const RunResult unknown = cli.Run({"settings", "set", "blackPanle=1"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("unknown settings field \"blackPanle\""), std::string::npos) << unknown.err;
}

struct ErrorCase {
  const char* name;
  const char* document;  // written as doc.json; "" to use the badge
  std::vector<std::string> extra;
  int status;
  const char* message;
};
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class CliPrintErrors : public ::testing::TestWithParam<ErrorCase> {
 protected:
  CliFixture cli;
};

TEST_P(CliPrintErrors, GiveTheirMessageAndStatusAndLeaveNoJob) {
  const ErrorCase& c = GetParam();
  std::vector<std::string> args = {"print"};
  args.insert(args.end(), c.extra.begin(), c.extra.end());
  args.push_back(*c.document ? cli.Write("doc.json", c.document).string() : (ExamplesDir() / "badge.json").string());
  const RunResult r = cli.Run(args);
  EXPECT_EQ(r.status, c.status) << r.out << r.err;
  EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  EXPECT_EQ(cli.Run({"jobs"}).out, "no jobs\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliPrintErrors,
    ::testing::Values(
        ErrorCase{"malformed", "{\n \"front\": [\n  {\"type\": \"rect\" \"x\": 1}\n ]\n}", {}, 2, "doc.json:3:21: malformed JSON"},
        ErrorCase{"unknown_field", R"({"front": [], "frnt": []})", {}, 2, "unknown field \"frnt\""},
        ErrorCase{"unknown_value", R"({"front": [{"type": "text", "x": 1, "y": 1, "text": "a", "align": "up"}]})", {}, 2,
                  "\"align\" is \"up\""},
        ErrorCase{"missing_image", R"({"front": [{"type": "image", "x": 1, "y": 1, "width": 9, "height": 9, "path": "gone.png"}]})",
                  {}, 2, "gone.png: picture not found"},
        ErrorCase{"bad_setting", R"({"front": []})", {"--set", "ribbonType=99"}, 2, "ribbonType: 99 is outside 0..15"},
        ErrorCase{"track_too_long", R"({"front": [{"type": "magnetic", "track": 2, "data": "1234567890123456789012345678901234567890"}]})",
                  {}, 2, "track 2 holds at most 39 characters"},
        ErrorCase{"unknown_printer", R"({"front": []})", {"--printer", "Nobody"}, 1, "printer \"Nobody\" is not known"},
        ErrorCase{"missing_data_file", "", {"--data", "/nonexistent/rows.csv"}, 2, "cannot open the data file"},
        ErrorCase{"fit_without_a_picture", "", {"--fit", "cover"}, 2, "--fit is for pictures given as pages"}));

TEST_F(CliPrint, CancelledJobAtAPrinterErrorSaysSoAndLeavesNoJob) {
  ASSERT_EQ(cli.Run({"print", (ExamplesDir() / "badge.json").string()}).status, 0);
  ASSERT_EQ(cli.Run({"printer", "fault", "4"}).status, 0) << "standing error before the next job";
  const RunResult r = cli.Run({"print", "--on-error", "cancel", (ExamplesDir() / "badge.json").string()});
  EXPECT_EQ(r.status, 3) << r.out << r.err;
  EXPECT_NE(r.err.find("the job was cancelled at a printer error"), std::string::npos) << r.err;
  EXPECT_EQ(cli.Run({"jobs"}).out, "no jobs\n");
}

TEST_F(CliPrint, AFolderAtTheRibbonFileIsToldAndCancelsNothing) {
  ASSERT_EQ(cli.Run({"print", (ExamplesDir() / "badge.json").string()}).status, 0);
  const auto ribbonFile = cli.root() / "shared" / "Documents" / "qxRibmod.ini";
  std::filesystem::remove(ribbonFile);
  std::filesystem::create_directory(ribbonFile);
  // The monitor's message that it cannot write the file is no printer error: answering it ends no job.
  RunResult r = cli.Run({"print", "--on-error", "cancel", "--set", "manualRibbon=3", (ExamplesDir() / "badge.json").string()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("Error opening bin file"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("cards printed: 1 of 1"), std::string::npos) << r.out;
  // Without a ribbon chosen by hand the renderer learns none; the folder is named, not an unreachable printer.
  r = cli.Run({"print", "--on-error", "cancel", (ExamplesDir() / "badge.json").string()});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("qxRibmod.ini is no regular file"), std::string::npos) << r.err;
  EXPECT_EQ(cli.Run({"jobs"}).out, "no jobs\n");
  EXPECT_TRUE(std::filesystem::is_directory(ribbonFile));
}

TEST_F(CliPrint, UnreachablePrinterFailsAndLeavesNoJob) {
  const auto socket = cli.dir() / "nobody.sock";
  const RunResult add = cli.Run({"printers", "add", "Far", "--port", "USB009", "--device", "sim:unix:" + socket.string()});
  ASSERT_EQ(add.status, 0) << add.err;
  const auto doc = cli.Write("one.json", R"({"front": [{"type": "text", "x": 50, "y": 50, "text": "Hello"}]})");
  const RunResult r = cli.Run({"print", "--printer", "Far", doc.string()});
  EXPECT_NE(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("the printer cannot be reached"), std::string::npos) << r.err;
  EXPECT_EQ(cli.Run({"jobs"}).out, "no jobs\n");
}

// Magnetic data asks the printer for its encoder first: a printer that cannot be reached, or a file port that
// cannot answer, is said as such, not as a printer error to be cleared.
TEST_F(CliPrint, AnEncoderThatCannotBeAskedIsToldByWhy) {
  const auto socket = cli.dir() / "nobody.sock";
  ASSERT_EQ(cli.Run({"printers", "add", "Far", "--port", "USB009", "--device", "sim:unix:" + socket.string()}).status, 0);
  const auto file = cli.dir() / "out.prn";
  ASSERT_EQ(cli.Run({"printers", "add", "Filed", "--port", "FILE1", "--device", "file:" + file.string()}).status, 0);
  const auto doc = cli.Write("stripe.json", R"({"front": [{"type": "magnetic", "track": 2, "data": "1234"}]})");
  const struct {
    const char* printer;
    const char* told;
  } cases[] = {
      {"Far", "the printer cannot be reached on port USB009"},
      {"Filed", "a printer on a file port cannot tell whether it has a magnetic encoder"},
  };
  for (const auto& c : cases) {
    const RunResult r = cli.Run({"print", "--printer", c.printer, doc.string()});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("clear the printer's error"), std::string::npos) << r.err;
  }
  EXPECT_EQ(cli.Run({"jobs"}).out, "no jobs\n");
  const RunResult told =
      cli.Run({"print", "--printer", "Filed", "--set", "encoder.present=1", "--set", "manualRibbon=1", doc.string()});
  EXPECT_EQ(told.status, 0) << told.err;
  EXPECT_TRUE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace cardprint_test
