// The servers the printer application's tests talk to, each started in the test's own temporary folder on a
// free loopback port and stopped at the end: cardprint-ipp itself, a virtual card printer served on a Unix
// socket, and a CUPS scheduler with queues of its own.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ipptest {

struct Ran {
  int status = -1;  // exit status; -1 when it did not end in time
  std::string output;  // stdout and stderr together
};

// Runs a program to its end (real time, bounded) with output captured.
Ran RunProgram(const std::vector<std::string>& args, const std::filesystem::path& dir, int timeoutSeconds = 120);

// A program running in the background until stopped (SIGTERM, then SIGKILL).
class Process {
 public:
  Process() = default;
  ~Process() { Stop(); }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  bool Start(const std::vector<std::string>& args, const std::filesystem::path& log);
  void Stop();
  bool Running() const;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// A loopback TCP port nobody listens on now.
int FreePort();
// Waits (real time, bounded) until something accepts connections on the loopback port.
bool WaitForPort(int port, int timeoutSeconds = 30);

// A folder of its own for the test, removed at the end. Readable by every user: CUPS runs its filters as
// "lp" when the tests run as root.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// cardprint-ipp serving on a free port, with its state in dir/ipp-state and the platform clock sped up.
class IppServer {
 public:
  IppServer(const std::filesystem::path& dir, double clockScale = 1000);
  bool ok() const { return ok_; }
  int port() const { return port_; }
  std::string SystemUri() const;
  std::string PrinterUri(const std::string& name) const;
  // Adds a printer of the card driver on the device through IPP's Create-Printer.
  bool AddPrinter(const std::string& name, const std::string& device, std::string* output);
  // The virtual printer of the application's own system root (device "sim:").
  std::filesystem::path OwnCardsDir() const;
  std::filesystem::path Log() const { return dir_ / "ipp.log"; }
  // The most memory the server has held at once so far, in kB (VmHWM); -1 when it cannot be read.
  long PeakMemoryKb() const;

 private:
  std::filesystem::path dir_;
  int port_ = 0;
  bool ok_ = false;
  Process process_;
};

// A virtual card printer served on dir/NAME.sock (its state in dir/NAME-root), driven by cardprint.
class ServedCardPrinter {
 public:
  ServedCardPrinter(const std::filesystem::path& dir, const std::string& name);
  bool ok() const { return ok_; }
  std::string DeviceUri() const { return "sim:unix:" + socket_.string(); }
  // cardprint printer ACTION... --socket SOCKET: "fault 4", "button", "state".
  Ran Control(const std::vector<std::string>& action) const;
  std::filesystem::path CardsDir() const { return root_ / "virtual-printer" / "cards"; }

 private:
  std::filesystem::path dir_, socket_, root_;
  bool ok_ = false;
  Process process_;
};

// Card folders (cards/NNNN) with a front picture, in order.
std::vector<std::filesystem::path> PrintedCards(const std::filesystem::path& cardsDir);
// Waits (real time, bounded) until at least `count` cards are there.
bool WaitForCards(const std::filesystem::path& cardsDir, std::size_t count, int timeoutSeconds = 60);

// ipptool TEST-FILE against URI with -d NAME=VALUE definitions (and -f FILE when given), -I -t; it gives up
// on a connection that stays silent for `silentSeconds`. A run that complained of the file (ipptool's own
// "ipptool: ..." lines: a line it cannot parse, a file it cannot open) or ran no test fails (status 1) and
// says so at the end of its output, whatever ipptool's exit status.
inline constexpr int kIppToolSilentSeconds = 40;
Ran IppTool(const std::string& uri, const std::string& testFile, const std::vector<std::string>& defines,
            const std::string& file, const std::filesystem::path& dir, int silentSeconds = kIppToolSilentSeconds);
// Why a run's output shows the test file did not run whole ("" when it did).
std::string IppToolDidNotRun(const std::string& ipptoolOutput);
// Names of the tests ipptool marked [FAIL], in order.
std::vector<std::string> FailedTests(const std::string& ipptoolOutput);

// The whole file ("" when it cannot be read).
std::string Slurp(const std::filesystem::path& path);

std::filesystem::path ExamplesDir();
std::filesystem::path IppTestsDir();  // this folder's .test files

}  // namespace ipptest
