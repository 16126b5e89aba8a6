// The printer application against ipptool, a client nobody here wrote: the IPP Everywhere conformance tests
// and a job printed and waited for, on a server started on a free loopback port with the virtual printer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "ipp_servers.h"

namespace ipptest {
namespace {

class IppConformance : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.ok()) << "the server did not start";
    std::string output;
    ASSERT_TRUE(server.AddPrinter("card", "sim:", &output)) << output;
    // The printer's up-time counts whole seconds from its creation, and conformance wants it above 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  }
  TempDir dir;
  IppServer server{dir.path()};
};

// The checks that fail, each for a reason of its own:
// - orientation-requested-default is "none": a card printer turns every picture to fill the card, and a
//   portrait default would stop landscape pictures from being turned;
// - overrides-supported: PAPPL 1.3 offers no page overrides.
// Each is known by how the test's name ends, after the reference the test file puts before it.
const std::vector<std::string> kKnownFailures = {
    "Get-Printer-Attributes Operation (default)",
    "Required Printer Description Attributes",
    "Required Operations and Attributes",
};

bool KnownFailure(const std::string& name) {
  return std::any_of(kKnownFailures.begin(), kKnownFailures.end(),
                     [&](const std::string& known) { return name.ends_with(known); });
}

TEST_F(IppConformance, IppEverywhereTestsPassButTheKnownFailures) {
  const Ran ran = IppTool(server.PrinterUri("card"), "ipp-everywhere.test", {},
                          (ExamplesDir() / "photo.png").string(), dir.path());
  const std::vector<std::string> failed = FailedTests(ran.output);
  for (const std::string& name : failed)
    EXPECT_TRUE(KnownFailure(name)) << "unexpected failure: " << name << "\n" << ran.output;
  // The known ones fail only for their reasons.
  for (const char* reason : {"GOT: orientation-requested-default=7", "EXPECTED: overrides-supported"})
    EXPECT_NE(ran.output.find(reason), std::string::npos) << ran.output;
  EXPECT_GE(std::count(ran.output.begin(), ran.output.end(), '\n'), 20) << ran.output;
  EXPECT_NE(ran.output.find("[PASS]"), std::string::npos) << ran.output;
}

// ipptool's own test file, each request repeated every 0.2 s instead of its default 5 s, in `dir`.
std::filesystem::path PollingQuickly(const std::string& name, const std::filesystem::path& dir) {
  const char* data = std::getenv("CUPS_DATADIR");
  const std::string stock = Slurp(std::filesystem::path(data && *data ? data : "/usr/share/cups") / "ipptool" / name);
  std::string quick;
  std::istringstream lines(stock);
  for (std::string line; std::getline(lines, line);) {
    quick += line + "\n";
    const std::size_t start = line.find_first_not_of(" \t");
    if (start != std::string::npos && line.compare(start, 10, "OPERATION ") == 0) quick += "\tDELAY \"0,0.2\"\n";
  }
  const std::filesystem::path copy = dir / name;
  std::ofstream(copy) << quick;
  return copy;
}

TEST_F(IppConformance, PrintJobAndWaitEndsWithACardPicture) {
  const std::filesystem::path test = PollingQuickly("print-job-and-wait.test", dir.path());
  ASSERT_NE(Slurp(test).find("REPEAT-NO-MATCH"), std::string::npos) << Slurp(test);
  ASSERT_NE(Slurp(test).find("DELAY"), std::string::npos) << Slurp(test);
  const Ran ran = IppTool(server.PrinterUri("card"), test.string(), {"filetype=image/png"},
                          (ExamplesDir() / "photo.png").string(), dir.path());
  EXPECT_EQ(ran.status, 0) << ran.output;
  EXPECT_TRUE(FailedTests(ran.output).empty()) << ran.output;
  ASSERT_TRUE(WaitForCards(server.OwnCardsDir(), 1));
  EXPECT_EQ(PrintedCards(server.OwnCardsDir()).size(), 1u);
}

// A test file this ipptool cannot read whole fails its run, though ipptool exits 0 for it: a line it cannot
// parse ends the file there, and a file of no test runs nothing.
TEST_F(IppConformance, TestFileIpptoolCannotReadWholeFailsTheRun) {
  const std::string request =
      "  OPERATION Get-Printer-Attributes\n"
      "  GROUP operation-attributes-tag\n"
      "  ATTR charset attributes-charset utf-8\n"
      "  ATTR naturalLanguage attributes-natural-language en\n"
      "  ATTR uri printer-uri $uri\n"
      "  STATUS successful-ok\n";
  struct Case {
    const char* name;
    std::string text;
    const char* why;
  } cases[] = {
      {"without-value", "{\n  NAME \"first\"\n" + request + "}\n{\n  NAME \"second\"\n" + request +
                            "  EXPECT document-format-supported WITHOUT-VALUE \"application/json\"\n}\n",
       "WITHOUT-VALUE"},
      {"no-test", "# nothing but a comment\n", "ran no test"},
      {"unknown-operation", "{\n  NAME \"x\"\n  OPERATION Make-Coffee\n}\n", "ipptool: "},
  };
  for (const Case& c : cases) {
    const std::filesystem::path test = dir.path() / (std::string(c.name) + ".test");
    std::ofstream(test) << c.text;
    const Ran ran = IppTool(server.PrinterUri("card"), test.string(), {}, "", dir.path());
    EXPECT_EQ(ran.status, 1) << c.name << "\n" << ran.output;
    EXPECT_NE(ran.output.find("[harness] " + test.string() + " did not run whole: "), std::string::npos)
        << c.name << "\n" << ran.output;
    EXPECT_NE(ran.output.find(c.why), std::string::npos) << c.name << "\n" << ran.output;
  }
}

}  // namespace
}  // namespace ipptest
