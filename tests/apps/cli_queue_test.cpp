// cardprint jobs: the queue as another program sees it while a job prints, and deleting from it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "cli_runner.h"
#include "terminal_session.h"

namespace cardprint_test {
namespace {

// The ID of the first job listed, or 0 (polled in real time, bounded).
unsigned FirstJob(const CliFixture& cli) {
  for (int i = 0; i < 100; ++i) {
    const std::vector<std::string> lines = Lines(cli.Run({"jobs"}).out);
    if (lines.size() >= 2) return static_cast<unsigned>(std::strtoul(lines[1].c_str(), nullptr, 10));
    usleep(20 * 1000);
  }
  return 0;
}

// Whether the job is listed with its document ended and its one page in (polled in real time, bounded).
bool SpooledWhole(const CliFixture& cli, unsigned id) {
  for (int i = 0; i < 500; ++i) {
    const auto listed = nlohmann::json::parse(cli.Run({"jobs", "--json"}).out);
    for (const auto& job : listed["jobs"])
      if (job["id"] == id && job["state"] != "spooling" && job["pages"] == 1) return true;
    usleep(20 * 1000);
  }
  return false;
}

TEST(CliQueue, JobDeletedWhilePrintingEndsThePrintWithItsMessage) {
  CliFixture cli;
  const auto doc = cli.Write("one.json", R"({"front": [{"type": "text", "x": 50, "y": 50, "text": "Hello"}]})");
  ASSERT_EQ(cli.Run({"print", doc.string()}).status, 0);
  // A printer nobody serves keeps its job in the queue until the program gives up on it, after two platform
  // minutes: 12 real seconds on a clock 10 times as fast, long enough to delete it first.
  const auto socket = cli.dir() / "nobody.sock";
  ASSERT_EQ(cli.Run({"printers", "add", "Far", "--port", "USB009", "--device", "sim:unix:" + socket.string()}).status, 0);
  auto print = cli.Start({"print", "--printer", "Far", doc.string()}, "print", {}, "10");
  const unsigned id = FirstJob(cli);
  ASSERT_NE(id, 0u);
  // The program ends the document and waits for the job while the printer's refusals go on for seconds.
  ASSERT_TRUE(SpooledWhole(cli, id));
  const RunResult listed = cli.Run({"jobs", "--printer", "Far"});
  EXPECT_NE(listed.out.find("one.json"), std::string::npos) << listed.out;
  const RunResult deleted = cli.Run({"jobs", "delete", std::to_string(id)});
  EXPECT_EQ(deleted.status, 0) << deleted.err;
  EXPECT_EQ(deleted.out.rfind("job " + std::to_string(id), 0), 0u) << deleted.out;
  const RunResult r = print->Finish();
  EXPECT_EQ(r.status, 3) << r.out << r.err;
  EXPECT_NE(r.err.find("job " + std::to_string(id) + " was deleted from the queue"), std::string::npos) << r.err;
  EXPECT_EQ(cli.Run({"jobs"}).out, "no jobs\n");
}

// A program killed while printing (no chance to cancel) leaves the port free and takes its job with it:
// the next program prints its own card and nothing of the killed one's again.
TEST(CliQueue, AProgramKilledWhilePrintingLeavesThePortFreeAndItsJobGone) {
  CliFixture cli;
  {
    TerminalSession killed;
    ASSERT_TRUE(killed.Start({CARDPRINT_PROGRAM, "--root", cli.root().string(), "print",
                              (ExamplesDir() / "badge.json").string()}));
    ASSERT_TRUE(killed.WaitFor("card 1 of 1: ", 20000)) << killed.Screen();
  }  // killed here
  const auto doc = cli.Write("one.json", R"({"front": [{"type": "text", "x": 50, "y": 50, "text": "Hello"}]})");
  const RunResult r = cli.Run({"print", doc.string()});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err.find("earlier job"), std::string::npos) << r.err;
  // Its one single-sided card, not the badge's two sides.
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 2u) << r.out;
  EXPECT_EQ(lines[0].rfind("cards printed: 1 of 1", 0), 0u) << r.out;
  EXPECT_EQ(lines[1].substr(lines[1].size() - 10), "/front.png") << r.out;
  EXPECT_EQ(cli.Run({"jobs"}).out, "no jobs\n");
}

TEST(CliQueue, UnknownJobOrPrinterIsSaid) {
  CliFixture cli;
  const RunResult gone = cli.Run({"jobs", "delete", "77"});
  EXPECT_EQ(gone.status, 1);
  EXPECT_NE(gone.err.find("job 77 is not in the queue"), std::string::npos) << gone.err;
  const RunResult nobody = cli.Run({"jobs", "--printer", "Nobody"});
  EXPECT_EQ(nobody.status, 1);
  EXPECT_NE(nobody.err.find("printer \"Nobody\" is not known"), std::string::npos) << nobody.err;
  EXPECT_EQ(cli.Run({"jobs", "delete", "x"}).status, 2);
}

// A port belongs to one printer: adding another on it would move the first one's jobs to the new device.
TEST(CliQueue, APortThatIsTakenIsRefusedAndAnAddedPrinterCanBeRemoved) {
  CliFixture cli;
  const RunResult taken = cli.Run({"printers", "add", "Second", "--port", "usb001", "--device", "file:/tmp/x.prn"});
  EXPECT_EQ(taken.status, 1);
  EXPECT_NE(taken.err.find("port usb001 is taken by printer \"Quilo Tessel Card Printer\""), std::string::npos)
      << taken.err;
  EXPECT_EQ(cli.Run({"printers"}).out.find("file:"), std::string::npos);  // the default printer kept its device

  // The root's one virtual printer behind a second port would print two jobs at once.
  const RunResult sameDevice = cli.Run({"printers", "add", "Second", "--port", "USB005", "--device", "sim:"});
  EXPECT_EQ(sameDevice.status, 1);
  EXPECT_NE(sameDevice.err.find("device sim: is on port USB001 of printer \"Quilo Tessel Card Printer\" already"),
            std::string::npos)
      << sameDevice.err;

  const std::string file = "file:" + (cli.dir() / "second.prn").string();
  ASSERT_EQ(cli.Run({"printers", "add", "Second", "--port", "FILE5", "--device", file}).status, 0);
  EXPECT_NE(cli.Run({"printers"}).out.find("Second  port FILE5"), std::string::npos);
  EXPECT_EQ(cli.Run({"printers", "add", "Third", "--port", "FILE6", "--device", file}).status, 1);
  const RunResult removed = cli.Run({"printers", "remove", "Second"});
  ASSERT_EQ(removed.status, 0) << removed.err;
  EXPECT_EQ(cli.Run({"printers"}).out.find("Second"), std::string::npos);
  EXPECT_NE(cli.Run({"printers", "remove", "Second"}).err.find("there is no printer \"Second\""), std::string::npos);
  EXPECT_EQ(cli.Run({"printers", "remove", "Quilo Tessel Card Printer"}).status, 1);
}

// The default printer is the root's: chosen once, it is the printer of every command that names none.
TEST(CliQueue, TheChosenDefaultPrinterIsStoredShownAndPrintedOn) {
  CliFixture cli;
  const RunResult unknown = cli.Run({"printers", "default", "Nobody"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.err.find("there is no printer \"Nobody\""), std::string::npos) << unknown.err;

  const auto out = cli.dir() / "filed.prn";
  ASSERT_EQ(cli.Run({"printers", "add", "Filed", "--port", "FILE2", "--device", "file:" + out.string()}).status, 0);
  const RunResult chosen = cli.Run({"printers", "default", "Filed"});
  ASSERT_EQ(chosen.status, 0) << chosen.err;
  EXPECT_EQ(chosen.out, "the default printer is now \"Filed\"\n");
  const std::vector<std::string> lines = Lines(cli.Run({"printers"}).out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].find("(default)"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1].rfind("Filed (default)  port FILE2", 0), 0u) << lines[1];
  const auto listed = nlohmann::json::parse(cli.Run({"printers", "--json"}).out)["printers"];
  EXPECT_EQ(listed[0]["default"], false);
  EXPECT_EQ(listed[1]["default"], true);

  // A file cannot answer for its ribbon or encoder: the job says them.
  const RunResult printed = cli.Run({"print", "--set", "manualRibbon=1", "--set", "encoder.present=1",
                                     (ExamplesDir() / "badge.json").string()});
  ASSERT_EQ(printed.status, 0) << printed.out << printed.err;
  EXPECT_NE(printed.out.find("to Filed"), std::string::npos) << printed.out;
  EXPECT_GT(std::filesystem::file_size(out), 100000u);
  EXPECT_NE(cli.Run({"status"}).out.find("printer: Filed"), std::string::npos);

  const RunResult removed = cli.Run({"printers", "remove", "Filed"});
  ASSERT_EQ(removed.status, 0) << removed.err;
  EXPECT_EQ(removed.out, "printer \"Filed\" removed\nthe default printer is now \"Quilo Tessel Card Printer\"\n");
  EXPECT_NE(cli.Run({"printers"}).out.find("Quilo Tessel Card Printer (default)"), std::string::npos);
}

// A printer is found by its name in any case, by `printers` as by --printer, and is told by its stored name.
TEST(CliQueue, PrinterNamesAreMatchedWithoutRegardToCase) {
  CliFixture cli;
  ASSERT_EQ(cli.Run({"printers", "add", "Filed", "--port", "FILE2", "--device", "file:" + (cli.dir() / "f.prn").string()})
                .status,
            0);
  EXPECT_EQ(cli.Run({"printers", "add", "FILED", "--port", "FILE3", "--device", "file:" + (cli.dir() / "g.prn").string()})
                .status,
            1);
  const RunResult status = cli.Run({"status", "--printer", "filed"});
  EXPECT_NE(status.out.find("printer: Filed (port FILE2"), std::string::npos) << status.out;
  const RunResult chosen = cli.Run({"printers", "default", "fILED"});
  ASSERT_EQ(chosen.status, 0) << chosen.err;
  EXPECT_EQ(chosen.out, "the default printer is now \"Filed\"\n");
  EXPECT_NE(cli.Run({"printers"}).out.find("\nFiled (default)  port FILE2"), std::string::npos);
  const RunResult queue = cli.Run({"jobs", "--printer", "filed"});
  EXPECT_EQ(queue.status, 0) << queue.err;
  EXPECT_EQ(queue.out, "no jobs\n");
  const RunResult builtIn = cli.Run({"printers", "remove", "QUILO TESSEL CARD PRINTER"});
  EXPECT_EQ(builtIn.status, 1);
  EXPECT_NE(builtIn.err.find("\"Quilo Tessel Card Printer\" is the printer the root was made with"), std::string::npos)
      << builtIn.err;
  const RunResult removed = cli.Run({"printers", "remove", "filed"});
  ASSERT_EQ(removed.status, 0) << removed.err;
  EXPECT_EQ(removed.out, "printer \"Filed\" removed\nthe default printer is now \"Quilo Tessel Card Printer\"\n");
}

// What a first try at the command line meets.
TEST(CliQueue, CommandLineWordsAreNamedInTheirMessages) {
  CliFixture cli;
  const RunResult unknown = cli.Run({"frobnicate"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("unknown command \"frobnicate\"; the commands are print, "), std::string::npos)
      << unknown.err;
  const RunResult version = cli.Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("cardprint ", 0), 0u) << version.out;
  for (const char* command : {"jobs", "printers", "printer"}) {
    const RunResult help = cli.Run({command, "--help"});
    EXPECT_EQ(help.out.find("(0x)"), std::string::npos) << help.out;
    EXPECT_EQ(help.out.find("(1x)"), std::string::npos) << help.out;
  }
  // The program's options after the command as well as before it.
  const std::string root = cli.root().string();
  const RunResult after = cli.RunAsWritten({"printers", "--root", root});
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_EQ(after.out.rfind("Quilo Tessel Card Printer (default)", 0), 0u) << after.out;
  const RunResult nested = cli.RunAsWritten({"properties", "document", "--do", "ok", "--root", root, "--clock-scale", "50"});
  EXPECT_EQ(nested.status, 0) << nested.err;
  EXPECT_TRUE(std::filesystem::exists(cli.root() / "registry"));
  const RunResult twice = cli.RunAsWritten({"--root", root, "printers", "--root", (cli.dir() / "other").string()});
  EXPECT_EQ(twice.status, 2);
  EXPECT_FALSE(std::filesystem::exists(cli.dir() / "other"));
  for (const char* factor : {"0", "-3", "fast", "inf"}) {
    const RunResult scale = cli.RunWithInput({"--clock-scale", factor, "jobs"}, "", false);
    EXPECT_EQ(scale.status, 2) << factor;
    EXPECT_NE(scale.err.find("is no factor above 0 (1: real time"), std::string::npos) << scale.err;
    EXPECT_LT(scale.err.size(), 200u) << "no range up to the largest double: " << scale.err;
  }
}

}  // namespace
}  // namespace cardprint_test
