// cardprint print at a terminal: the progress line, the monitor's message box, the printer's button
// pressed from the same prompt, and OK cancelling.
#include <gtest/gtest.h>

#include "cli_runner.h"
#include "terminal_session.h"

namespace cardprint_test {
namespace {

// Real-time bounds only; the printer's waits run on the sped-up platform clock.
constexpr int kShowMs = 20000;

class CliTerminal : public ::testing::Test {
 protected:
  std::vector<std::string> Command(const std::string& clockScale, const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {CARDPRINT_PROGRAM, "--root", cli.root().string(), "--clock-scale", clockScale};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
  }
  CliFixture cli;
  TerminalSession terminal;
};

TEST_F(CliTerminal, ProgressBoxButtonFromThePromptAndTheJobGoesOn) {
  // Out of cards when the second card is taken, so the line shows a card before and after the box.
  ASSERT_EQ(cli.Run({"printer", "fault", "4", "--after", "1"}).status, 0);
  ASSERT_TRUE(terminal.Start(Command("50", {"print", "--data", (ExamplesDir() / "staff.csv").string(),
                                            (ExamplesDir() / "staff-badge.json").string()})));
  // The first card may be out before the progress line is first drawn on a busy machine, so the line is
  // looked for once the job is done.
  ASSERT_TRUE(terminal.WaitFor("The printer is Out of Cards.", kShowMs)) << terminal.Screen();
  ASSERT_TRUE(terminal.WaitFor("[OK] [b] press the printer's button", kShowMs)) << terminal.Screen();
  ASSERT_TRUE(terminal.WaitFor("> ", kShowMs)) << terminal.Screen();
  ASSERT_TRUE(terminal.Type("b\n"));
  EXPECT_TRUE(terminal.WaitFor("button pressed", kShowMs)) << terminal.Screen();
  EXPECT_TRUE(terminal.WaitFor("the job goes on", kShowMs)) << terminal.Screen();
  EXPECT_TRUE(terminal.WaitFor("card ", kShowMs)) << terminal.Screen();
  EXPECT_EQ(terminal.Finish(kShowMs), 0) << terminal.Screen();
  EXPECT_NE(terminal.Screen().find(" of 3: "), std::string::npos) << terminal.Screen();
  EXPECT_NE(terminal.Screen().find("cards printed: 3 of 3"), std::string::npos) << terminal.Screen();
  EXPECT_EQ(cli.Run({"jobs"}).out, "no jobs\n");
}

TEST_F(CliTerminal, OkAtThePromptCancelsTheJob) {
  const auto doc = cli.Write("one.json", R"({"front": [{"type": "text", "x": 50, "y": 50, "text": "Hello"}]})");
  ASSERT_EQ(cli.Run({"printer", "fault", "4"}).status, 0);
  ASSERT_TRUE(terminal.Start(Command("1000", {"print", doc.string()})));
  ASSERT_TRUE(terminal.WaitFor("Press Ok to cancel the current job.", kShowMs)) << terminal.Screen();
  ASSERT_TRUE(terminal.WaitFor("> ", kShowMs)) << terminal.Screen();
  ASSERT_TRUE(terminal.Type("maybe\n"));  // not an answer: the choices are shown again
  EXPECT_TRUE(terminal.WaitFor("[OK] [b] press the printer's button", kShowMs)) << terminal.Screen();
  ASSERT_TRUE(terminal.Type("ok\n"));
  EXPECT_EQ(terminal.Finish(kShowMs), 3) << terminal.Screen();
  EXPECT_NE(terminal.Screen().find("the job was cancelled at a printer error: The printer is Out of Cards."),
            std::string::npos)
      << terminal.Screen();
  EXPECT_EQ(cli.Run({"jobs"}).out, "no jobs\n");
}

// Ctrl-C cancels the job rather than leaving it in the queue for the next program to print.
TEST_F(CliTerminal, CtrlCCancelsThePrintingJob) {
  ASSERT_TRUE(terminal.Start(Command("20", {"print", (ExamplesDir() / "badge.json").string()})));
  ASSERT_TRUE(terminal.WaitFor("card 1 of 1: ", kShowMs)) << terminal.Screen();
  ASSERT_TRUE(terminal.Type("\x03"));
  EXPECT_TRUE(terminal.WaitFor("interrupted: cancelling job", kShowMs)) << terminal.Screen();
  EXPECT_EQ(terminal.Finish(kShowMs), 3) << terminal.Screen();
  EXPECT_NE(terminal.Screen().find("was cancelled"), std::string::npos) << terminal.Screen();
  EXPECT_EQ(terminal.Screen().find("printer error or a restart"), std::string::npos)
      << "a card stopped by the cancel is not put on the printer: " << terminal.Screen();
  EXPECT_EQ(cli.Run({"jobs"}).out, "no jobs\n");
  // The next print prints its own card only.
  const auto doc = cli.Write("one.json", R"({"front": [{"type": "text", "x": 50, "y": 50, "text": "Hello"}]})");
  const RunResult next = cli.Run({"print", doc.string()});
  EXPECT_EQ(Lines(next.out)[0].rfind("cards printed: 1 of 1", 0), 0u) << next.out << next.err;
}

}  // namespace
TEST_F(CliTerminal, PersonWorksTheSheetAndItsDialogAtThePrompt) {
  ASSERT_TRUE(terminal.Start(Command("50", {"properties", "document", "--apply"})));
  ASSERT_TRUE(terminal.WaitFor("sheet \"Quilo Tessel Card Printer\"", kShowMs)) << terminal.Screen();
  ASSERT_TRUE(terminal.WaitFor("sheet> ", kShowMs)) << terminal.Screen();
  ASSERT_TRUE(terminal.Type("Black Panel=Never\n"));  // refused, and the person goes on
  ASSERT_TRUE(terminal.WaitFor("refused: \"Black Panel\" has no option \"Never\"", kShowMs)) << terminal.Screen();
  ASSERT_TRUE(terminal.Type("Black Panel=Use Always\n"));
  ASSERT_TRUE(terminal.WaitFor("\"Black Panel\" is \"Use Always\"", kShowMs)) << terminal.Screen();
  ASSERT_TRUE(terminal.Type("push Head Settings\n"));
  ASSERT_TRUE(terminal.WaitFor("dialog \"Head Settings\"", kShowMs)) << terminal.Screen();
  ASSERT_TRUE(terminal.WaitFor("dialog> ", kShowMs)) << terminal.Screen();
  ASSERT_TRUE(terminal.Type("help\n"));
  ASSERT_TRUE(terminal.WaitFor("slide C N", kShowMs)) << terminal.Screen();
  ASSERT_TRUE(terminal.Type("click Help\n"));
  ASSERT_TRUE(terminal.WaitFor("help: the help file \"qx.chm\" would be shown", kShowMs)) << terminal.Screen();
  ASSERT_TRUE(terminal.Type("close\n"));
  ASSERT_TRUE(terminal.WaitFor("dialog \"Head Settings\" ended", kShowMs)) << terminal.Screen();
  ASSERT_TRUE(terminal.WaitFor("sheet> ", kShowMs)) << terminal.Screen();
  ASSERT_TRUE(terminal.Type("ok\n"));
  EXPECT_EQ(terminal.Finish(kShowMs), 0) << terminal.Screen();
  EXPECT_NE(terminal.Screen().find("blackPanel: 2 -> 1"), std::string::npos) << terminal.Screen();
  EXPECT_NE(cli.Run({"settings", "show"}).out.find("blackPanel = 1\n"), std::string::npos);
}

TEST_F(CliTerminal, CtrlDAtThePromptCancelsTheSheet) {
  ASSERT_TRUE(terminal.Start(Command("50", {"properties", "document", "--apply"})));
  ASSERT_TRUE(terminal.WaitFor("sheet> ", kShowMs)) << terminal.Screen();
  ASSERT_TRUE(terminal.Type("Black Panel=Use Always\n"));
  ASSERT_TRUE(terminal.WaitFor("sheet> ", kShowMs)) << terminal.Screen();
  ASSERT_TRUE(terminal.Type("\x04"));
  EXPECT_EQ(terminal.Finish(kShowMs), 1) << terminal.Screen();
  EXPECT_NE(terminal.Screen().find("the sheet was cancelled"), std::string::npos) << terminal.Screen();
  EXPECT_NE(terminal.Screen().find("nothing was stored"), std::string::npos) << terminal.Screen();
  EXPECT_NE(cli.Run({"settings", "show"}).out.find("blackPanel = 2\n"), std::string::npos);
}

}  // namespace cardprint_test
