// Several cardprint processes on one root share one print system: their jobs take the port in turn, in
// the order they were submitted, and every card comes out once with its own pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <set>

#include "cli_runner.h"

namespace cardprint_test {
namespace {

std::string Doc(const CliFixture& cli, const std::string& name) {
  return cli.Write(name + ".json", R"({"front": [{"type": "text", "x": 50, "y": 50, "text": ")" + name + R"("}]})")
      .string();
}

struct Printed {
  unsigned job = 0;
  std::string picture;
};

// What one print that printed all its cards said: its job and the picture of its last card.
Printed Outcome(const RunResult& r) {
  Printed p;
  std::smatch m;
  if (std::regex_search(r.out, m, std::regex(R"(cards printed: (\d+) of \1 .*\(job (\d+))"))) p.job = std::stoul(m[2]);
  for (const std::string& line : Lines(r.out))
    if (line.size() > 10 && line.substr(line.size() - 10) == "/front.png") p.picture = line;
  return p;
}

// Runs the prints at once and checks that each printed its own card, the cards numbered in job order.
void PrintAtOnce(const CliFixture& cli, const std::vector<std::string>& extra, int count) {
  std::vector<std::unique_ptr<BackgroundRun>> runs;
  std::vector<std::string> docs;
  for (int i = 0; i < count; ++i) {
    docs.push_back(Doc(cli, "card" + std::to_string(i)));
    std::vector<std::string> args = {"print"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(docs.back());
    runs.push_back(cli.Start(args, "print" + std::to_string(i)));
  }
  std::map<unsigned, std::string> byJob;
  std::set<std::string> pictures;
  for (auto& run : runs) {
    const RunResult r = run->Finish();
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const Printed p = Outcome(r);
    ASSERT_NE(p.job, 0u) << r.out;
    byJob[p.job] = p.picture;
    if (!p.picture.empty()) pictures.insert(ReadFile(p.picture));
  }
  EXPECT_EQ(byJob.size(), static_cast<std::size_t>(count));
  // Their own pictures: every card's front differs from the others'.
  if (extra.empty()) {
    EXPECT_EQ(pictures.size(), static_cast<std::size_t>(count));
    std::string previous;
    for (const auto& [job, picture] : byJob) {
      EXPECT_LT(previous, picture) << "job " << job << " printed out of turn";
      previous = picture;
    }
  }
}

// A print of two cards held at the printer's out-of-cards error after its first card, waiting for the
// button; "first" names its output files. Null (with a failure) when it did not get there.
std::unique_ptr<BackgroundRun> HeldAtAnError(const CliFixture& cli) {
  EXPECT_EQ(cli.Run({"printer", "fault", "4", "--after", "1"}).status, 0);
  auto held = cli.Start({"print", "--copies", "2", "--on-error", "wait", "60000", Doc(cli, "first")}, "first");
  if (held->Said("waiting up to 60000 s")) return held;
  ADD_FAILURE() << ReadFile(cli.dir() / "first.err");
  return nullptr;
}

TEST(CliProcesses, ThreeProcessesOnTheInProcessPrinterEachPrintTheirOwnCardInTurn) {
  CliFixture cli;
  ASSERT_EQ(cli.Run({"printers"}).status, 0);
  PrintAtOnce(cli, {}, 3);
  const RunResult state = cli.Run({"printer", "state"});
  EXPECT_NE(state.out.find("next-card=4\n"), std::string::npos) << state.out;
}

TEST(CliProcesses, TwoProcessesOnAServedPrinterPrintOneAfterTheOther) {
  CliFixture cli;
  const auto socket = (cli.dir() / "printer.sock").string();
  auto server = cli.Start({"printer", "serve", "--socket", socket}, "server");
  ASSERT_TRUE(server->Said("serving")) << ReadFile(cli.dir() / "server.err");
  ASSERT_EQ(cli.Run({"printers", "add", "Served", "--port", "USB002", "--device", "sim:unix:" + socket}).status, 0);
  PrintAtOnce(cli, {"--printer", "Served"}, 2);
  const RunResult state = cli.Run({"printer", "state", "--socket", socket});
  EXPECT_NE(state.out.find("next-card=3\n"), std::string::npos) << state.out;
}

// A job of one program held at a printer error: another program's request is answered busy, and its
// press of the button reaches the printer that job prints on.
TEST(CliProcesses, AnotherProgramsRequestIsBusyAndItsButtonClearsTheJobsError) {
  CliFixture cli;
  auto print = HeldAtAnError(cli);
  ASSERT_NE(print, nullptr);
  const RunResult request = cli.Run({"request", "\\eV\\r"});
  EXPECT_NE(request.status, 0) << request.out;
  EXPECT_NE(request.err.find("busy"), std::string::npos) << request.err;
  const RunResult button = cli.Run({"printer", "button"});
  EXPECT_EQ(button.status, 0) << button.err;
  const RunResult r = print->Finish();
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("cards printed: 2 of 2"), std::string::npos) << r.out;
}

// Three programs queued on one port behind a job held at a printer error: each waiting one says once
// that it waits, and for the job just ahead of it; then each prints its own card in turn and names the
// jobs whose cards came out meanwhile.
TEST(CliProcesses, QueuedProgramsSayOnceWhichJobTheyWaitFor) {
  CliFixture cli;
  auto first = HeldAtAnError(cli);
  ASSERT_NE(first, nullptr);
  auto second = cli.Start({"print", Doc(cli, "second")}, "second");
  ASSERT_TRUE(second->Said("waiting for port USB001 and for job 1 (another process)\n"))
      << ReadFile(cli.dir() / "second.err");
  auto third = cli.Start({"print", Doc(cli, "third")}, "third");
  ASSERT_TRUE(third->Said("waiting for port USB001 and for job 2 (another process)\n"))
      << ReadFile(cli.dir() / "third.err");
  const RunResult button = cli.Run({"printer", "button"});
  ASSERT_EQ(button.status, 0) << button.out << button.err;

  struct Expected {
    BackgroundRun* run;
    unsigned job;
    const char* lastCard;
    const char* others;  // the note on the cards of other jobs; "" none
  };
  const Expected table[] = {
      {first.get(), 1, "/cards/0002/front.png", ""},
      {second.get(), 2, "/cards/0003/front.png", "printed 1 card of other jobs meanwhile (job 1)\n"},
      {third.get(), 3, "/cards/0004/front.png", "printed 2 cards of other jobs meanwhile (jobs 1, 2)\n"},
  };
  for (const Expected& e : table) {
    const RunResult r = e.run->Finish();
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const Printed p = Outcome(r);
    EXPECT_EQ(p.job, e.job) << r.out;
    EXPECT_NE(p.picture.find(e.lastCard), std::string::npos) << r.out;
    const std::size_t note = r.err.find("waiting for port");
    EXPECT_EQ(note == std::string::npos, e.job == 1) << r.err;
    if (note != std::string::npos) {
      EXPECT_EQ(r.err.find("waiting for port", note + 1), std::string::npos) << r.err;
    }
    if (*e.others) {
      EXPECT_NE(r.err.find(e.others), std::string::npos) << r.err;
    }
    EXPECT_EQ(r.err.find("earlier job"), std::string::npos) << r.err;
  }
}

// A program killed (kill -9) in the middle of a card, held at a printer error: the next program finds the
// port free and the job gone, the card left inside recorded as that job's and rejected, and prints its own.
TEST(CliProcesses, AProgramKilledInTheMiddleOfACardLeavesThePortFreeAndTheCardRejected) {
  CliFixture cli;
  ASSERT_EQ(cli.Run({"printer", "set", "ribbon-remaining=0"}).status, 0);
  auto killed = cli.Start({"print", "--on-error", "wait", "60000", Doc(cli, "killed")}, "killed");
  ASSERT_TRUE(killed->Said("waiting up to 60000 s")) << ReadFile(cli.dir() / "killed.err");
  killed->Kill();
  for (const char* field : {"ribbon-remaining=100", "error=0"}) {
    const RunResult set = cli.Run({"printer", "set", field});
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(set.err.find("another cardprint process"), std::string::npos) << set.err;  // none prints now
  }
  const RunResult r = cli.Run({"print", Doc(cli, "next")});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const Printed p = Outcome(r);
  EXPECT_EQ(p.job, 2u) << r.out;
  EXPECT_NE(p.picture.find("/cards/0002/front.png"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("printed 1 card of other jobs meanwhile (job 1)\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("spoiled"), std::string::npos) << r.err;
  const std::string left = ReadFile(cli.root() / "virtual-printer/cards/0001/card.txt");
  EXPECT_EQ(left.rfind("card 1 rejected\njob: 1\n", 0), 0u) << left;
  EXPECT_EQ(cli.Run({"jobs"}).out, "no jobs\n");
  EXPECT_NE(cli.Run({"printer", "state"}).out.find("card-in-printer=0\n"), std::string::npos);
}

// A program killed while its job waits for the port, still spooling behind another program's job: its
// half spooled job is not left in the queue, and the next program prints its own.
TEST(CliProcesses, AProgramKilledWhileItsJobWaitsLeavesNoJobBehind) {
  CliFixture cli;
  auto first = HeldAtAnError(cli);
  ASSERT_NE(first, nullptr);
  auto killed = cli.Start({"print", Doc(cli, "killed")}, "killed");
  ASSERT_TRUE(killed->Said("waiting for port USB001 and for job 1")) << ReadFile(cli.dir() / "killed.err");
  killed->Kill();
  const RunResult queue = cli.Run({"jobs"});
  ASSERT_TRUE(std::regex_search(queue.out, std::regex("\\n2 +spooling "))) << queue.out;
  ASSERT_EQ(cli.Run({"printer", "button"}).status, 0);
  ASSERT_EQ(first->Finish().status, 0);
  const RunResult r = cli.Run({"print", Doc(cli, "next")});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(Outcome(r).job, 3u) << r.out;
  EXPECT_NE(Outcome(r).picture.find("/cards/0003/front.png"), std::string::npos) << r.out;
  EXPECT_EQ(cli.Run({"jobs"}).out, "no jobs\n");
}

// With the platform clock a million times as fast, no job start is overtaken by its first page: four
// programs in turn, fifty prints each, all on one root.
TEST(CliProcesses, TwoHundredPrintsAtAMillionfoldClockAllSucceed) {
  CliFixture cli;
  const std::string doc = Doc(cli, "quick");
  ASSERT_EQ(cli.Run({"printers"}).status, 0);
  const std::string one = std::string("'") + CARDPRINT_PROGRAM + "' --root '" + cli.root().string() +
                          "' --clock-scale 1000000 print '" + doc + "' >/dev/null 2>>'" +
                          (cli.dir() / "failures.txt").string() + "' || echo failed";
  const std::string chain = "(for i in $(seq 50); do " + one + "; done) &";
  const std::string script = chain + chain + chain + chain + " wait";
  std::FILE* pipe = ::popen(script.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string said;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) said += buffer;
  ::pclose(pipe);
  EXPECT_EQ(said, "") << ReadFile(cli.dir() / "failures.txt");
  const RunResult state = cli.Run({"printer", "state"});
  EXPECT_NE(state.out.find("next-card=201\n"), std::string::npos) << state.out;
}

}  // namespace
}  // namespace cardprint_test
