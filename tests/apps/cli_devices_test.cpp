// Printers on other devices than the root's own virtual printer: a virtual printer served on a socket,
// one that cannot be reached, and a file port.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli_runner.h"
#include "virtual_printer/link.h"

namespace cardprint_test {
namespace {

constexpr const char* kOneCard = R"({"front": [{"type": "text", "x": 50, "y": 50, "text": "Hello"}]})";

// Waits (real time, bounded) for a served printer's socket to appear.
bool SocketAppears(const std::filesystem::path& socket) {
  for (int i = 0; i < 200; ++i) {
    std::error_code ec;
    if (std::filesystem::is_socket(socket, ec)) return true;
    usleep(20 * 1000);
  }
  return false;
}

class CliServedPrinter : public ::testing::Test {
 protected:
  void SetUp() override {
    // The served printer keeps its state in a root of its own.
    server = cli.Start({"printer", "serve", "--socket", socket.string()}, "server", cli.dir() / "server-root");
    ASSERT_TRUE(SocketAppears(socket));
    const RunResult add = cli.Run({"printers", "add", "Far", "--port", "USB009", "--device", "sim:unix:" + socket.string()});
    ASSERT_EQ(add.status, 0) << add.err;
  }
  CliFixture cli;
  std::filesystem::path socket = cli.dir() / "vp.sock";
  std::unique_ptr<BackgroundRun> server;
};

TEST_F(CliServedPrinter, FaultStateAndButtonReachItByPrinterOrSocket) {
  const RunResult fault = cli.Run({"printer", "fault", "4", "--printer", "Far"});
  ASSERT_EQ(fault.status, 0) << fault.err;
  EXPECT_EQ(fault.out, "error 4 stands\n");
  const RunResult state = cli.Run({"printer", "state", "--socket", socket.string()});
  EXPECT_NE(state.out.find("\nerror=4\n"), std::string::npos) << state.out << state.err;
  // The root's own printer is another one.
  EXPECT_NE(cli.Run({"printer", "state"}).out.find("\nerror=0\n"), std::string::npos);

  const auto doc = cli.Write("one.json", kOneCard);
  const RunResult cancelled = cli.Run({"print", "--printer", "Far", "--on-error", "cancel", doc.string()});
  EXPECT_EQ(cancelled.status, 3) << cancelled.out << cancelled.err;
  EXPECT_NE(cancelled.err.find("Out of Cards"), std::string::npos) << cancelled.err;
  EXPECT_EQ(cli.Run({"jobs"}).out, "no jobs\n");

  EXPECT_EQ(cli.Run({"printer", "button", "--printer", "Far"}).status, 0);
  const RunResult printed = cli.Run({"print", "--printer", "Far", doc.string()});
  ASSERT_EQ(printed.status, 0) << printed.out << printed.err;
  EXPECT_EQ(Lines(printed.out)[0].rfind("cards printed: 1 of 1 on Far", 0), 0u) << printed.out;
}

// Without a terminal the job waits for the error to be cleared; the button pressed by another program
// on the served printer clears it and the job goes on.
TEST_F(CliServedPrinter, WaitingJobGoesOnWhenAnotherProgramPressesTheButton) {
  ASSERT_EQ(cli.Run({"printer", "fault", "4", "--printer", "Far"}).status, 0);
  const auto doc = cli.Write("one.json", kOneCard);
  auto print = cli.Start({"print", "--printer", "Far", "--on-error", "wait", "86400", doc.string()}, "print");
  ASSERT_TRUE(print->Said("waiting up to 86400 s for the error to be cleared at the printer"));
  const RunResult button = cli.Run({"printer", "button", "--printer", "Far"});
  EXPECT_EQ(button.out, "button pressed\n") << button.err;
  const RunResult r = print->Finish();
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("the error was cleared at the printer; the job goes on"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.rfind("cards printed: 1 of 1 on Far", 0), 0u) << r.out;
  EXPECT_EQ(r.err.find("\033"), std::string::npos) << "no terminal control in a log";
}

// The wait is for a person at the printer, so it lasts real seconds on the fast clock too: on a clock 1000
// times as fast, 30 platform seconds would be over before anyone could press the button.
TEST_F(CliServedPrinter, WaitingForTheErrorLastsRealSecondsOnAFastClock) {
  ASSERT_EQ(cli.Run({"printer", "fault", "4", "--printer", "Far"}).status, 0);
  const auto doc = cli.Write("one.json", kOneCard);
  auto print = cli.Start({"print", "--printer", "Far", "--on-error", "wait", "30", doc.string()}, "print");
  ASSERT_TRUE(print->Said("waiting up to 30 s for the error to be cleared at the printer"));
  usleep(100 * 1000);  // 100 platform seconds at this pace
  ASSERT_EQ(cli.Run({"printer", "button", "--printer", "Far"}).status, 0);
  const RunResult r = print->Finish();
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err.find("still not cleared"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.rfind("cards printed: 1 of 1 on Far", 0), 0u) << r.out;
}

// OK closes an alert or a warning; it cancels a job only on a printer error's box. The exit status follows
// the cards: a script reprinting on 3 must not print a card twice.
TEST_F(CliServedPrinter, OkOnTheLowRibbonAlertOrAnInvalidAnswerIsNoCancel) {
  std::string reply;
  ASSERT_TRUE(vprinter::ControlAtSocket(socket.string(), "set ribbon-remaining 10", &reply)) << reply;
  ASSERT_TRUE(vprinter::ControlAtSocket(socket.string(), "garble at IS 1", &reply)) << reply;
  const auto doc = cli.Write("one.json", kOneCard);
  const RunResult r = cli.Run({"print", "--printer", "Far", "--on-error", "cancel", doc.string()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("Low ribbon Alert"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Invalid response"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("cancelled"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.rfind("cards printed: 1 of 1 on Far", 0), 0u) << r.out;
}

// Switched off while its error is shown: the message goes away, but nothing was cleared.
TEST_F(CliServedPrinter, PrinterSwitchedOffDuringAnErrorIsToldAsSuch) {
  ASSERT_EQ(cli.Run({"printer", "fault", "4", "--printer", "Far"}).status, 0);
  const auto doc = cli.Write("one.json", kOneCard);
  auto print = cli.Start({"print", "--printer", "Far", "--on-error", "wait", "86400", doc.string()}, "print");
  ASSERT_TRUE(print->Said("waiting up to 86400 s for the error to be cleared at the printer"));
  std::string reply;
  ASSERT_TRUE(vprinter::ControlAtSocket(socket.string(), "status-unreadable on", &reply)) << reply;
  const RunResult r = print->Finish();
  EXPECT_EQ(r.status, 3) << r.out << r.err;
  EXPECT_EQ(r.err.find("the error was cleared at the printer"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("the printer can no longer be asked: the job is cancelled"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("switched off or unplugged"), std::string::npos) << r.err;
  EXPECT_EQ(cli.Run({"jobs"}).out, "no jobs\n");
}

TEST_F(CliServedPrinter, ControlOfAPrinterThatIsNoVirtualPrinterIsRefused) {
  ASSERT_EQ(cli.Run({"printers", "add", "ToFile", "--port", "FILE2", "--device", "file:" + (cli.dir() / "out.bin").string()})
                .status,
            0);
  const RunResult r = cli.Run({"printer", "button", "--printer", "ToFile"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("is on port FILE2 (file:"), std::string::npos) << r.err;
  const RunResult none = cli.Run({"printer", "state", "--socket", (cli.dir() / "nobody.sock").string()});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("no virtual printer answers at"), std::string::npos) << none.err;
}

// A printer whose server is not running, on a fresh root and on one where jobs have printed before.
struct UnreachableCase {
  const char* name;
  bool printedBefore;
  std::vector<std::string> command;  // the document follows
  const char* message;
};
void PrintTo(const UnreachableCase& c, std::ostream* os) { *os << c.name; }

class CliUnreachablePrinter : public ::testing::TestWithParam<UnreachableCase> {
 protected:
  CliFixture cli;
};

TEST_P(CliUnreachablePrinter, SaysItCannotBeReachedAndLeavesNoJob) {
  const UnreachableCase& c = GetParam();
  const auto doc = cli.Write("one.json", kOneCard);
  if (c.printedBefore) {
    ASSERT_EQ(cli.Run({"print", doc.string()}).status, 0);
  }
  const auto socket = cli.dir() / "nobody.sock";
  ASSERT_EQ(cli.Run({"printers", "add", "Far", "--port", "USB009", "--device", "sim:unix:" + socket.string()}).status, 0);
  std::vector<std::string> args = c.command;
  args.push_back(doc.string());
  const RunResult r = cli.Run(args);
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("error 1906"), std::string::npos) << r.err;
  EXPECT_EQ(cli.Run({"jobs"}).out, "no jobs\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliUnreachablePrinter,
    ::testing::Values(
        UnreachableCase{"print_fresh", false, {"print", "--printer", "Far"},
                        "the printer cannot be reached: port USB009 (sim:unix:"},
        UnreachableCase{"print_after_others", true, {"print", "--printer", "Far"},
                        "the printer cannot be reached: port USB009 (sim:unix:"},
        UnreachableCase{"stream_fresh", false, {"stream", "--printer", "Far", "-o", "/dev/null"},
                        "the printer's ribbon is not known and the printer cannot be reached"}));

TEST(CliFilePort, AskForAManualRibbonOnAFreshRootAndPrintWithOne) {
  CliFixture cli;
  const auto out = cli.dir() / "out.bin";
  ASSERT_EQ(cli.Run({"printers", "add", "ToFile", "--port", "FILE2", "--device", "file:" + out.string()}).status, 0);
  const auto doc = cli.Write("one.json", kOneCard);
  const RunResult r = cli.Run({"print", "--printer", "ToFile", doc.string()});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("a printer on a file port cannot tell its ribbon: choose one with --set manualRibbon=N"),
            std::string::npos)
      << r.err;
  const RunResult manual = cli.Run({"print", "--printer", "ToFile", "--set", "manualRibbon=2", doc.string()});
  ASSERT_EQ(manual.status, 0) << manual.out << manual.err;
  EXPECT_EQ(manual.out.rfind("cards sent: 1 to ToFile", 0), 0u) << manual.out;
  // The stream as the renderer wrote it, behind what the monitor's job start sent first.
  const auto stream = cli.dir() / "one.stream";
  ASSERT_EQ(cli.Run({"stream", "--printer", "ToFile", "--set", "manualRibbon=2", doc.string(), "-o", stream.string()})
                .status,
            0);
  const std::string sent = ReadFile(out), spooled = ReadFile(stream);
  ASSERT_FALSE(spooled.empty());
  ASSERT_GE(sent.size(), spooled.size());
  EXPECT_EQ(sent.substr(sent.size() - spooled.size()), spooled);
  EXPECT_EQ(cli.Run({"jobs"}).out, "no jobs\n");
}

// stream and preview print nothing: on a file port, whose ribbon no job start can learn, they ask for a manual
// ribbon without sending anything, so the file keeps the output of its last job.
TEST(CliFilePort, StreamAndPreviewWithoutARibbonLeaveTheFileAsItWas) {
  CliFixture cli;
  const auto out = cli.Write("out.bin", "earlier job");
  ASSERT_EQ(cli.Run({"printers", "add", "ToFile", "--port", "FILE2", "--device", "file:" + out.string()}).status, 0);
  const auto doc = cli.Write("one.json", kOneCard);
  const std::vector<std::vector<std::string>> commands = {
      {"stream", "--printer", "ToFile", doc.string(), "-o", (cli.dir() / "one.stream").string()},
      {"preview", "--printer", "ToFile", doc.string(), "--out", (cli.dir() / "preview").string()},
  };
  for (const auto& args : commands) {
    const RunResult r = cli.Run(args);
    EXPECT_EQ(r.status, 1) << args[0] << r.out << r.err;
    EXPECT_NE(r.err.find("a printer on a file port cannot tell its ribbon: choose one with --set manualRibbon=N"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(ReadFile(out), "earlier job") << args[0];
  }
  // A pipe at the path, which a job writes in place: nothing reaches the program reading it.
  const auto pipe = cli.dir() / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(cli.Run({"printers", "add", "ToPipe", "--port", "FILE3", "--device", "file:" + pipe.string()}).status, 0);
  const RunResult piped = cli.Run({"stream", "--printer", "ToPipe", doc.string(), "-o", (cli.dir() / "two.stream").string()});
  EXPECT_EQ(piped.status, 1) << piped.out << piped.err;
  char byte = 0;
  EXPECT_LE(read(reader, &byte, 1), 0) << "the pipe was written";
  close(reader);
}

// A file answers no questions: its status says so, as not known rather than as a printer in an error, and leaves
// the file as it was.
TEST(CliFilePort, StatusTellsThatAFileAnswersNothing) {
  CliFixture cli;
  const auto out = cli.Write("out.bin", "earlier job");
  ASSERT_EQ(cli.Run({"printers", "add", "ToFile", "--port", "FILE2", "--device", "file:" + out.string()}).status, 0);
  const RunResult r = cli.Run({"status", "--printer", "ToFile"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("\nstate: not known (a file port answers no questions)\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("error"), std::string::npos) << r.out;
  const RunResult json = cli.Run({"status", "--printer", "ToFile", "--json"});
  EXPECT_NE(json.out.find(R"("ready":false,"error":"a file port answers no questions","ribbon":null)"), std::string::npos)
      << json.out;
  EXPECT_EQ(ReadFile(out), "earlier job");
}

// A printer command to a file, a reset as much as a question, writes nothing and gets no answer: the request
// fails, says why on stderr, and prints no answer.
TEST(CliFilePort, PrinterCommandWritesNothingFailsAndSaysWhy) {
  CliFixture cli;
  const auto out = cli.Write("out.bin", "earlier job");
  ASSERT_EQ(cli.Run({"printers", "add", "ToFile", "--port", "FILE2", "--device", "file:" + out.string()}).status, 0);
  for (const char* command : {"\\e!RIBBON\\r", "\\eR\\r"}) {
    const RunResult r = cli.Run({"request", "--printer", "ToFile", command});
    EXPECT_EQ(r.status, 1) << command << r.out << r.err;
    EXPECT_EQ(r.out, "") << command;
    EXPECT_NE(r.err.find("no answer (a file port answers no questions)"), std::string::npos) << command << r.err;
    EXPECT_EQ(ReadFile(out), "earlier job") << command;
  }
}

// A cleaning writes its first step to the file, hears nothing and ends there as done, with no prompt.
TEST(CliFilePort, CleaningWritesItsFirstStepAndEndsAsDone) {
  CliFixture cli;
  const auto out = cli.Write("out.bin", "earlier job");
  ASSERT_EQ(cli.Run({"printers", "add", "ToFile", "--port", "FILE2", "--device", "file:" + out.string()}).status, 0);
  const RunResult r = cli.RunWithInput({"request", "--printer", "ToFile", "\\eCLEAN\\r"}, "");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "<ACK>\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(out), "earlier job\x1b" "CLEAN\r\x1b" "E 2\r");
}

}  // namespace
}  // namespace cardprint_test
