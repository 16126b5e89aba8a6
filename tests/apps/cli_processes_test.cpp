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

// What one print said: its job and the one picture of its card.
Printed Outcome(const RunResult& r) {
  Printed p;
  std::smatch m;
  if (std::regex_search(r.out, m, std::regex(R"(cards printed: 1 of 1 .*\(job (\d+))"))) p.job = std::stoul(m[1]);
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
  ASSERT_EQ(cli.Run({"printer", "fault", "4", "--after", "1"}).status, 0);
  auto print = cli.Start({"print", "--copies", "2", "--on-error", "wait", "60000", Doc(cli, "held")}, "print");
  ASSERT_TRUE(print->Said("waiting up to 60000 s")) << ReadFile(cli.dir() / "print.err");
  const RunResult request = cli.Run({"request", "\\eV\\r"});
  EXPECT_NE(request.status, 0) << request.out;
  EXPECT_NE(request.err.find("busy"), std::string::npos) << request.err;
  const RunResult button = cli.Run({"printer", "button"});
  EXPECT_EQ(button.status, 0) << button.err;
  const RunResult r = print->Finish();
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("cards printed: 2 of 2"), std::string::npos) << r.out;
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
