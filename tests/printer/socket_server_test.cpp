/*
 * Runs the virtual printer behind a socket and talks to it through a client link, first with the
 * server on a thread of the test and at the end with the real executable as a child process.
 * Listen creates the socket file, Run then serves until Stop is called, and the file is gone once
 * the server has ended. Where the test holds the printer itself, it shares it with the server and
 * can check or disturb it while a client is connected.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "virtual_printer/link.h"
#include "virtual_printer/server.h"
#include "wire.h"

namespace {

using vptest::Cmd;

// Sends all the bytes, then collects the answer. A write may take only part of what it is given,
// so the loop goes on from the first byte not taken. Reading ends at an empty or failed read, and
// answers longer than the 256-byte buffer are joined from several reads.
std::string Exchange(vprinter::Link& link, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    std::size_t taken = 0;
    if (!link.Write(reinterpret_cast<const std::uint8_t*>(bytes.data()) + done, bytes.size() - done, &taken)) return "<failed>";
    done += taken;
  }
  std::string answer;
  std::uint8_t buffer[256];
  std::size_t got = 0;
  while (link.Read(buffer, sizeof buffer, &got) && got > 0) answer.append(reinterpret_cast<char*>(buffer), got);
  return answer;
}

TEST(SocketServer, RoundTripOfWritesReadsStatusAndReset) {
  // Declared first so that it is destroyed last: the state directory and the socket must outlive
  // the printer and the server that use them.
  vptest::TempDir dir;
  vprinter::PrinterOptions options;
  options.stateDir = dir / "state";
  auto printer = std::make_shared<vprinter::VirtualPrinter>(options);
  vprinter::SocketServer server(printer);
  std::string error;
  ASSERT_TRUE(server.Listen(dir / "printer.sock", &error)) << error;
  EXPECT_EQ(std::filesystem::status(dir / "printer.sock").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // Run keeps its thread until Stop. Listen has already succeeded by now, so the client below can
  // connect at once without polling.
  std::thread serving([&server] { server.Run(); });

  auto link = vprinter::ConnectSocket(dir / "printer.sock", &error);
  ASSERT_TRUE(link) << error;
  EXPECT_EQ(Exchange(*link, Cmd("V") + Cmd("E 2")), "Tessel 5600 V1.07 0iD\x06");
  const std::string card = vptest::DyeBlock(0, 30, vptest::WhitePanel30()) + Cmd("IS 0") + Cmd("MO") + Cmd("E 2");
  EXPECT_EQ(Exchange(*link, card), "\x06");
  // The answer to the closing "E 2" has arrived, so the MO sent before it has been carried out and
  // the count can be read without waiting.
  EXPECT_EQ(printer->CardsOut(), 1u);
  std::uint8_t status = 0;
  ASSERT_TRUE(link->Status(&status));
  EXPECT_EQ(status, 0x18);
  printer->SetShortWrites(2);
  std::size_t taken = 0;
  const std::string command = Cmd("MASTER");
  // The command is 8 bytes long (escape, six letters, CR) and only 2 are taken. The write still
  // counts as a success, which is why callers must look at the taken count.
  ASSERT_TRUE(link->Write(reinterpret_cast<const std::uint8_t*>(command.data()), command.size(), &taken));
  EXPECT_EQ(taken, 2u);
  EXPECT_TRUE(link->SoftReset());
  printer->SetStatusUnreadable(true);
  EXPECT_FALSE(link->Status(&status));
  printer->PressButton();

  // A second server on the same path is refused while the first answers.
  vprinter::SocketServer second(printer);
  EXPECT_FALSE(second.Listen(dir / "printer.sock", &error));
  EXPECT_NE(error.find("already answers"), std::string::npos) << error;

  // Stop has to come before join, because Run does not return until then. The checks after the
  // join see the finished shutdown.
  server.Stop();
  serving.join();
  EXPECT_FALSE(std::filesystem::exists(dir / "printer.sock"));
  EXPECT_FALSE(link->Status(&status));  // the server is gone
  EXPECT_FALSE(vprinter::ConnectSocket(dir / "printer.sock", &error));
  EXPECT_NE(error.find("no virtual printer answers"), std::string::npos) << error;
}

TEST(SocketServer, RefusesAPathThatIsNotASocket) {
  vptest::TempDir dir;
  // A directory stands where the socket should go. Listen must refuse it and leave it in place,
  // not clear the path for itself.
  std::filesystem::create_directory(dir / "plain");
  vprinter::SocketServer server(std::make_shared<vprinter::VirtualPrinter>(vprinter::PrinterOptions{}));
  std::string error;
  EXPECT_FALSE(server.Listen(dir / "plain", &error));
  EXPECT_NE(error.find("not a socket"), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::exists(dir / "plain"));
}

TEST(SocketServer, KeepsServingThroughManyConnectionsAndCapsThoseAtOnce) {
  vptest::TempDir dir;
  vprinter::SocketServer server(std::make_shared<vprinter::VirtualPrinter>(vprinter::PrinterOptions{}));
  std::string error;
  ASSERT_TRUE(server.Listen(dir / "printer.sock", &error)) << error;
  std::thread serving([&server] { server.Run(); });
  std::uint8_t status = 0;
  // Finished clients are reaped: far more connections, one after the other, than threads could stay joinable.
  for (int i = 0; i < 40000; ++i) {
    auto link = vprinter::ConnectSocket(dir / "printer.sock", &error);
    ASSERT_TRUE(link) << i << ": " << error;
    // The status call proves that a client is really being served; a connection alone could still
    // be waiting to be accepted. The link closes at the end of each pass.
    ASSERT_TRUE(link->Status(&status)) << i;
  }
  // Those served at once are capped; one more is closed at once, and the server goes on.
  std::vector<std::unique_ptr<vprinter::Link>> open;
  for (std::size_t i = 0; i < vprinter::SocketServer::kMaxClients; ++i) {
    open.push_back(vprinter::ConnectSocket(dir / "printer.sock", &error));
    ASSERT_TRUE(open.back() && open.back()->Status(&status)) << i;
  }
  auto extra = vprinter::ConnectSocket(dir / "printer.sock", &error);
  // Either outcome counts as refused: no link at all, or a link whose status cannot be read.
  EXPECT_FALSE(extra && extra->Status(&status));
  open.pop_back();
  bool servedAgain = false;
  // The server notices the closed link a little later, so the freed place is tried again, up to
  // 5000 times with 1 ms between tries.
  for (int attempt = 0; attempt < 5000 && !servedAgain; ++attempt) {
    auto link = vprinter::ConnectSocket(dir / "printer.sock", &error);
    servedAgain = link && link->Status(&status);
    if (!servedAgain) std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the closed one winds up
  }
  EXPECT_TRUE(servedAgain);
  for (auto& link : open) EXPECT_TRUE(link->Status(&status));
  server.Stop();
  serving.join();
}

TEST(SocketServer, ExecutableStartsQuicklyAndStopsOnSigterm) {
  vptest::TempDir dir;
  const std::string socketPath = dir / "vp.sock";
  const std::string stateDir = dir / "state";
  const auto started = std::chrono::steady_clock::now();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Keeps the output of the executable out of the test's own report.
    std::freopen("/dev/null", "w", stdout);
    execl(VIRTUAL_CARD_PRINTER_EXE, "virtual-card-printer", "--socket", socketPath.c_str(), "--state",
          stateDir.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit ends the child at once, so it neither goes on running
    // tests nor runs the exit handlers copied from the parent.
    _exit(127);
  }
  std::unique_ptr<vprinter::Link> link;
  std::string error;
  // Polls for the socket to appear; the printer is ready long before the limit.
  for (int i = 0; i < 400 && !link; ++i) {
    // Fails until the child listens. 400 tries 5 ms apart give it about two seconds, while the
    // check below demands less than one.
    link = vprinter::ConnectSocket(socketPath, &error);
    if (!link) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(link) << error;
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1000));
  EXPECT_EQ(Exchange(*link, Cmd("!RIBBON") + Cmd("E 2")), "2 \x06");
  link.reset();
  ASSERT_EQ(kill(child, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A process killed by the signal itself would not count as exited, so this shows that SIGTERM
  // led to an orderly end with code 0.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(std::filesystem::exists(socketPath));
}

}  // namespace
