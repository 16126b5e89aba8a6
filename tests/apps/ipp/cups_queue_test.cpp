// A print through a real CUPS queue: a scheduler of the test's own on a free loopback port, a queue made
// with the IPP Everywhere model pointing at the printer application, and lp, ending in a card picture on
// the virtual printer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "ipp_servers.h"

namespace ipptest {
namespace {

// Runs a cupsd whose configuration, spool and logs all lie under the test's directory, apart from
// any scheduler already on the machine. The constructor does all the work, and ok() tells whether
// it succeeded.
class CupsScheduler {
 public:
  explicit CupsScheduler(const std::filesystem::path& dir) : dir_(dir / "cups"), port_(FreePort()) {
    for (const char* sub : {"spool", "tmp", "cache", "state", "ppd"})
      std::filesystem::create_directories(dir_ / sub);
    // Filters and backends run as another user when the scheduler runs as root.
    std::filesystem::permissions(dir_ / "tmp", std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before cupsd is started. The policy lets lpadmin and lp work without a password prompt.
    std::ofstream(dir_ / "cupsd.conf") << "Listen 127.0.0.1:" << port_ << "\n"
                                       << "ServerName localhost\nLogLevel debug\nBrowsing Off\nWebInterface No\n"
                                          "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n"
                                          "</Location>\n<Policy default>\n  <Limit All>\n    Order allow,deny\n"
                                          "    Allow all\n  </Limit>\n</Policy>\n";
    const std::string d = dir_.string();
    // Filters, backends and data files still come from the installed CUPS; the rest points into
    // the test's directory.
    std::ofstream(dir_ / "cups-files.conf") << "ServerRoot " << d << "\nRequestRoot " << d << "/spool\nTempDir " << d
                                            << "/tmp\nCacheDir " << d << "/cache\nStateDir " << d << "/state\n"
                                            << "ErrorLog " << d << "/error_log\nAccessLog " << d << "/access_log\n"
                                            << "PageLog " << d << "/page_log\nPrintcap " << d << "/printcap\n"
                                            << "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                                            << (getuid() == 0 ? "SystemGroup root\n" : "");
    // With -f cupsd stays in the foreground, so the started process is the scheduler itself and
    // not a parent that exits at once. The port is waited for only when the start succeeded.
    ok_ = process_.Start({"cupsd", "-f", "-c", (dir_ / "cupsd.conf").string(), "-s", (dir_ / "cups-files.conf").string()},
                         dir_ / "cupsd.txt") &&
          WaitForPort(port_);
  }
  bool ok() const { return ok_; }
  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
  std::filesystem::path ErrorLog() const { return dir_ / "error_log"; }

 private:
  std::filesystem::path dir_;
  int port_;
  bool ok_ = false;
  Process process_;
};

TEST(CupsQueue, LpThroughAnIppEverywhereQueueEndsInACardPicture) {
  TempDir dir;
  // The printer must exist before the queue is made: with the everywhere model lpadmin asks the
  // printer for its capabilities.
  IppServer server(dir.path());
  ASSERT_TRUE(server.ok());
  std::string output;
  ASSERT_TRUE(server.AddPrinter("card", "sim:", &output)) << output;
  CupsScheduler cups(dir.path());
  ASSERT_TRUE(cups.ok()) << Slurp(dir.path() / "cups" / "cupsd.txt");

  // Here and for lp, -h selects the test's scheduler; without it the commands would go to the
  // default one.
  const Ran added = RunProgram({"lpadmin", "-h", cups.Host(), "-p", "cards", "-E", "-v", server.PrinterUri("card"),
                                "-m", "everywhere"},
                               dir.path());
  ASSERT_EQ(added.status, 0) << added.output << Slurp(cups.ErrorLog());
  const Ran printed =
      RunProgram({"lp", "-h", cups.Host(), "-d", "cards", (ExamplesDir() / "photo.png").string()}, dir.path());
  ASSERT_EQ(printed.status, 0) << printed.output;
  // lp returns once the job is queued, so its exit status says nothing about printing and the card
  // has to be waited for.
  ASSERT_TRUE(WaitForCards(server.OwnCardsDir(), 1, 120)) << Slurp(cups.ErrorLog()) << Slurp(server.Log());
  const auto cards = PrintedCards(server.OwnCardsDir());
  EXPECT_EQ(cards.size(), 1u);
  // The size tells a real picture from an empty or nearly empty file.
  EXPECT_GT(std::filesystem::file_size(cards[0] / "front.png"), 1000u);
}

}  // namespace
}  // namespace ipptest
