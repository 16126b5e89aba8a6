/*
 * Starts and stops the real programs that the tests talk to, and runs short commands against them.
 * Everything goes through Spawn, which forks a child with its output in a log file, and
 * WaitBounded, which reaps it within a time limit. Long-lived servers sit in a Process that stops
 * them on destruction, while RunProgram waits for the end and reads the log back. Server
 * constructors return only once the server answers or the wait gives up, so callers check ok()
 * first. The folder passed in must outlive the server, which keeps its state, logs and sockets
 * there.
 */
#include "ipp_servers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace ipptest {
namespace {

using namespace std::chrono_literals;

// Returns at once in the parent, so a positive pid proves the fork and not that the program
// started: a failed exec shows up later as exit status 127. args needs at least the program name,
// which is looked up on PATH when it has no slash, as with "ipptool".
pid_t Spawn(const std::vector<std::string>& args, const std::filesystem::path& log) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int nul = open("/dev/null", O_RDONLY);
  if (fd >= 0) {
    dup2(fd, STDOUT_FILENO);
    dup2(fd, STDERR_FILENO);
  }
  if (nul >= 0) dup2(nul, STDIN_FILENO);
  // A process group of its own, so stopping it reaches what it started.
  setpgid(0, 0);
  std::vector<char*> argv;
  // execvp wants mutable pointers but does not write through them. They point into args, which the
  // child holds as its own copy after the fork.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  // Reached only when execvp failed. _exit skips the exit handlers and stdio buffers copied from
  // the test process, which exit would run and flush a second time.
  _exit(127);
}

// Polls, because waitpid itself takes no time limit. A program that exits with 3 gives 3, one
// ended by a signal gives 128, and one still running at the limit is killed and gives -1.
int WaitBounded(pid_t pid, int timeoutSeconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(20ms);
  }
  // The negative pid addresses the whole process group set up in Spawn, so helpers of the program
  // die too. The blocking waitpid after it then reaps the child, leaving no zombie.
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

std::filesystem::path ProgramDir() { return std::filesystem::path(CARDPRINT_IPP_PROGRAM).parent_path(); }

}  // namespace

Ran RunProgram(const std::vector<std::string>& args, const std::filesystem::path& dir, int timeoutSeconds) {
  static int runs = 0;
  // The counter runs on through the whole process, so several runs in one folder leave run-1.txt,
  // run-2.txt and so on instead of overwriting each other.
  const std::filesystem::path log = dir / ("run-" + std::to_string(++runs) + ".txt");
  const pid_t pid = Spawn(args, log);
  Ran ran;
  ran.status = WaitBounded(pid, timeoutSeconds);
  ran.output = Slurp(log);
  return ran;
}

bool Process::Start(const std::vector<std::string>& args, const std::filesystem::path& log) {
  pid_ = Spawn(args, log);
  return pid_ > 0;
}

bool Process::Running() const { return pid_ > 0 && kill(pid_, 0) == 0; }

void Process::Stop() {
  // Makes a second Stop, or the destructor after an explicit one, do nothing. It also guards the
  // negation below, since kill with 0 would signal the test's own group.
  if (pid_ <= 0) return;
  kill(-pid_, SIGTERM);
  if (WaitBounded(pid_, 20) < 0) kill(-pid_, SIGKILL);
  // Forgets the reaped pid, which the kernel may hand to an unrelated process.
  pid_ = -1;
}

namespace {

// Test programs run side by side and each hands its port to a server that binds it a moment later; in that
// gap the kernel may give the same free port to another program, whose server then answers for ours. A
// port chosen here is held by an abstract Unix socket of its own name until this process ends, so no other
// test program takes it, and nothing is left on disk.
bool ReservePort(int port) {
  // SOCK_CLOEXEC keeps the servers started later from inheriting the socket, which would hold the
  // name after this process ends.
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The first byte of sun_path stays zero, which is what marks the name as abstract on Linux, so
  // the text starts at the second byte.
  const int length = std::snprintf(addr.sun_path + 1, sizeof addr.sun_path - 1, "cardipp-test-port-%d", port);
  // An abstract name is as long as the address size says, so the size must stop at the last digit.
  // For port 40000 that is 1 + 23 bytes after the family field.
  const socklen_t size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), size) != 0) {
    close(fd);
    return false;
  }
  return true;  // the socket stays open: the reservation lasts as long as the process
}

int UnreservedFreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 asks the kernel to pick a free one, and getsockname then tells which.
  addr.sin_port = 0;
  socklen_t size = sizeof addr;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) == 0)
    port = ntohs(addr.sin_port);
  close(fd);
  return port;
}

}  // namespace

// Draws again when another test program holds the name of the port drawn. After 64 failed draws it
// gives 0, which is no usable port.
int FreePort() {
  constexpr int kTries = 64;
  for (int i = 0; i < kTries; ++i) {
    const int port = UnreservedFreePort();
    if (port != 0 && ReservePort(port)) return port;
  }
  return 0;
}

bool WaitForPort(int port, int timeoutSeconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  while (std::chrono::steady_clock::now() < until) {
    // Each attempt takes a new socket, since one whose connect failed cannot portably be used
    // again. The server sees the successful probe as a connection closed without a request.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    if (connected) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "cardipp-XXXXXX").string();
  // mkdtemp replaces the X characters inside pattern, so pattern holds the real folder name
  // afterwards. It creates the folder for its owner alone, hence the chmod.
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  chmod(path_.c_str(), 0755);
}

TempDir::~TempDir() {
  std::error_code ec;
  // Setting CARDIPP_KEEP to any value, even an empty one, keeps the folder for inspection. The
  // error code overload stops a failed removal from throwing out of the destructor.
  if (std::getenv("CARDIPP_KEEP") == nullptr) std::filesystem::remove_all(path_, ec);
}

IppServer::IppServer(const std::filesystem::path& dir, double clockScale) : dir_(dir), port_(FreePort()) {
  char scale[32];
  // %g writes 1000 as "1000" and 0.5 as "0.5", without trailing zeros.
  std::snprintf(scale, sizeof scale, "%g", clockScale);
  // Start succeeds even if the server exits straight away, so it is WaitForPort that shows it is
  // serving.
  ok_ = process_.Start({CARDPRINT_IPP_PROGRAM, "server", "-o", "state-directory=" + (dir / "ipp-state").string(),
                        "-o", "server-port=" + std::to_string(port_), "-o", "domain-socket=none", "-o",
                        "log-file=" + Log().string(), "-o", "log-level=debug", "-o",
                        std::string("clock-scale=") + scale},
                       dir / "ipp-server.txt") &&
        WaitForPort(port_);
}

std::string IppServer::SystemUri() const { return "ipp://localhost:" + std::to_string(port_) + "/ipp/system"; }

std::string IppServer::PrinterUri(const std::string& name) const {
  return "ipp://localhost:" + std::to_string(port_) + "/ipp/print/" + name;
}

bool IppServer::AddPrinter(const std::string& name, const std::string& device, std::string* output) {
  // The output is handed over on failure too, so that a test can print it. output must not be
  // null.
  const Ran ran = IppTool(SystemUri(), (IppTestsDir() / "create-printer.test").string(),
                          {"name=" + name, "device=" + device}, "", dir_);
  *output = ran.output;
  return ran.status == 0;
}

long IppServer::PeakMemoryKb() const {
  std::ifstream status("/proc/" + std::to_string(process_.pid()) + "/status");
  std::string line;
  // The number follows the six characters of "VmHWM:"; strtol skips the blanks before it and stops
  // at the unit, so "VmHWM:  5120 kB" gives 5120.
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

std::filesystem::path IppServer::OwnCardsDir() const {
  return dir_ / "ipp-state" / "root" / "virtual-printer" / "cards";
}

ServedCardPrinter::ServedCardPrinter(const std::filesystem::path& dir, const std::string& name)
    : dir_(dir), socket_(dir / (name + ".sock")), root_(dir / (name + "-root")) {
  ok_ = process_.Start({(ProgramDir() / "cardprint").string(), "--root", root_.string(), "printer", "serve",
                        "--socket", socket_.string()},
                       dir / (name + "-server.txt"));
  // The socket file appearing is taken as the sign that the server is ready; no connection is
  // tried.
  const auto until = std::chrono::steady_clock::now() + 30s;
  while (ok_ && !std::filesystem::exists(socket_) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(20ms);
  ok_ = ok_ && std::filesystem::exists(socket_);
}

Ran ServedCardPrinter::Control(const std::vector<std::string>& action) const {
  // The controlling command gets a root of its own, apart from the server's, and reaches the
  // printer through the socket. With {"fault", "4"} it runs "printer fault 4 --socket SOCKET".
  std::vector<std::string> args = {(ProgramDir() / "cardprint").string(), "--root", (dir_ / "control-root").string(),
                                   "printer"};
  args.insert(args.end(), action.begin(), action.end());
  args.insert(args.end(), {"--socket", socket_.string()});
  return RunProgram(args, dir_);
}

std::vector<std::filesystem::path> PrintedCards(const std::filesystem::path& cardsDir) {
  std::vector<std::filesystem::path> cards;
  std::error_code ec;
  // With ec, a cards folder that does not exist yet counts as empty instead of throwing, which
  // WaitForCards relies on while polling.
  for (const auto& entry : std::filesystem::directory_iterator(cardsDir, ec))
    if (std::filesystem::exists(entry.path() / "front.png")) cards.push_back(entry.path());
  // Directory order is unspecified; zero-padded names sort as text in number order, 0002 before
  // 0010.
  std::sort(cards.begin(), cards.end());
  return cards;
}

bool WaitForCards(const std::filesystem::path& cardsDir, std::size_t count, int timeoutSeconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  while (PrintedCards(cardsDir).size() < count) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

std::string IppToolDidNotRun(const std::string& output) {
  bool ranATest = false;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    // The first complaint wins, even when tests before or after it passed.
    if (line.find("ipptool: ") != std::string::npos) return line;
    for (const char* result : {"[PASS]", "[FAIL]", "[SKIP]"})
      if (line.find(result) != std::string::npos) ranATest = true;
  }
  return ranATest ? "" : "ipptool ran no test";
}

Ran IppTool(const std::string& uri, const std::string& testFile, const std::vector<std::string>& defines,
            const std::string& file, const std::filesystem::path& dir, int silentSeconds) {
  std::vector<std::string> args = {"ipptool", "-I", "-t", "-T", std::to_string(silentSeconds)};
  // -f guesses the type from the name: definitions after it win.
  if (!file.empty()) args.insert(args.end(), {"-f", file});
  for (const std::string& d : defines) args.insert(args.end(), {"-d", d});
  args.insert(args.end(), {uri, testFile});
  Ran ran = RunProgram(args, dir, 280);
  // ipptool stops reading a test file at a line it cannot parse, says so on stderr, and still exits 0 when
  // what it ran passed, or when it ran nothing at all.
  if (const std::string why = IppToolDidNotRun(ran.output); !why.empty()) {
    // Only a 0 is replaced: a failure status, or the -1 of a run out of time, stays as it was.
    if (ran.status == 0) ran.status = 1;
    ran.output += "\n[harness] " + testFile + " did not run whole: " + why + "\n";
  }
  return ran;
}

std::vector<std::string> FailedTests(const std::string& output) {
  std::vector<std::string> failed;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    // Takes the last mark on the line, so a test name containing "[FAIL]" itself stays whole. The
    // text before it is trimmed of spaces: "  Print card   [FAIL]" gives "Print card".
    const std::size_t mark = line.rfind("[FAIL]");
    if (mark == std::string::npos) continue;
    std::string name = line.substr(0, mark);
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    failed.push_back(name);
  }
  return failed;
}

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  // A file that did not open inserts nothing, so the result is an empty string.
  s << in.rdbuf();
  return s.str();
}

std::filesystem::path ExamplesDir() { return CARDIPP_EXAMPLES; }
std::filesystem::path IppTestsDir() { return CARDIPP_TESTS; }

}  // namespace ipptest
