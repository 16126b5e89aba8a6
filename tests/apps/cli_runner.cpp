/*
 * Runs the cardprint program as a child process in a temporary folder and gives back its exit
 * status and what it wrote. A foreground run goes through Spawn, which builds the argument list,
 * and Collect, which waits and then reads the output files. A background run keeps its pid in a
 * BackgroundRun, whose methods poll the process or its files. Foreground runs of one fixture share
 * stdout.txt and stderr.txt, so they must not overlap; background runs get files under their own
 * names.
 */
#include "cli_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <utility>

#include "child_spawn.h"

extern char** environ;

namespace cardprint_test {

CliFixture::CliFixture() {
  // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
  char pattern[] = "/tmp/cardprint-cli-XXXXXX";
  if (mkdtemp(pattern) != nullptr) dir_ = pattern;
}

CliFixture::~CliFixture() {
  // The error_code overload reports a failed removal here instead of throwing out of the
  // destructor.
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::filesystem::path CliFixture::Write(const std::string& name, const std::string& text) const {
  const auto path = dir_ / name;
  // The temporary stream is closed at the end of this statement, so the text is in the file before
  // a program is given the path.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

namespace {

// Starts cardprint with stdin from `inPath` (empty: none) and stdout, stderr into the files; 0 when it
// could not start. An empty `root` gives no --root.
pid_t Spawn(const std::filesystem::path& root, const std::vector<std::string>& args, const std::string& outPath,
            const std::string& errPath, const std::string& inPath = "/dev/null", const char* clockScale = "1000") {
  std::vector<std::string> argv = {CARDPRINT_PROGRAM};
  // The fixture's options go before the caller's words: {"jobs"} becomes cardprint --root ROOT
  // --clock-scale 1000 jobs.
  if (!root.empty()) argv.insert(argv.end(), {"--root", root.string()});
  if (clockScale != nullptr) argv.insert(argv.end(), {"--clock-scale", clockScale});
  argv.insert(argv.end(), args.begin(), args.end());
  return test_support::SpawnWithFiles(std::move(argv), inPath, outPath, errPath);
}

// Follows the shell's convention for a run ended by a signal: SIGKILL, number 9, gives 137.
int ExitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

constexpr uid_t kNobody = 65534;

// What the run `pid` (0: it did not start) said, once it has ended.
RunResult Collect(pid_t pid, const std::string& outPath, const std::string& errPath) {
  // The status stays -1 for a run that did not start.
  RunResult result;
  if (pid > 0) {
    int status = 0;
    // The files are read only after this wait, when the child has written all it will.
    waitpid(pid, &status, 0);
    result.status = ExitStatus(status);
  }
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  return result;
}

}  // namespace

RunResult CliFixture::Run(const std::vector<std::string>& args) const { return RunWithInput(args, ""); }

RunResult CliFixture::RunWithOwnClock(const std::vector<std::string>& args) const { return RunWithInput(args, "", false); }

RunResult CliFixture::RunWithInput(const std::vector<std::string>& args, const std::string& input, bool scaled) const {
  const std::string outPath = (dir_ / "stdout.txt").string();
  const std::string errPath = (dir_ / "stderr.txt").string();
  const std::string inPath = Write("stdin.txt", input).string();
  return Collect(Spawn(root(), args, outPath, errPath, inPath, scaled ? "1000" : nullptr), outPath, errPath);
}

RunResult CliFixture::RunAsWritten(const std::vector<std::string>& args) const {
  const std::string outPath = (dir_ / "stdout.txt").string();
  const std::string errPath = (dir_ / "stderr.txt").string();
  return Collect(Spawn({}, args, outPath, errPath, "/dev/null", nullptr), outPath, errPath);
}

RunResult CliFixture::RunUnprivileged(const std::vector<std::string>& args) const {
  // Only root can change to another user; anyone else is bound by file modes already.
  if (geteuid() != 0) return Run(args);
  std::vector<std::string> argv = {CARDPRINT_PROGRAM, "--root", root().string(), "--clock-scale", "1000"};
  argv.insert(argv.end(), args.begin(), args.end());
  // The pointers refer into the strings of argv, so argv must not change after this. Both are
  // built before the fork because allocating memory is not async-signal-safe.
  std::vector<char*> pointers;
  for (std::string& a : argv) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  const std::string outPath = (dir_ / "stdout.txt").string();
  const std::string errPath = (dir_ / "stderr.txt").string();
  // Opened before the child gives up root, so it needs no right of its own to these files.
  // O_CLOEXEC closes these descriptors at the exec, while the dup2 copies on 0, 1 and 2 stay open.
  const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  // The child drops its groups before its user, since after setuid it would no longer have the
  // right to change them.
  const pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 ||
        setuid(kNobody) != 0)
      _exit(127);
    execve(pointers[0], pointers.data(), environ);
    _exit(127);
  }
  ::close(in);
  ::close(out);
  ::close(err);
  return Collect(pid < 0 ? 0 : pid, outPath, errPath);
}

std::unique_ptr<BackgroundRun> CliFixture::Start(const std::vector<std::string>& args, const std::string& name,
                                                 const std::filesystem::path& root, const char* clockScale) const {
  const auto out = dir_ / (name + ".out");
  const auto err = dir_ / (name + ".err");
  auto run = std::make_unique<BackgroundRun>(
      Spawn(root.empty() ? this->root() : root, args, out, err, "/dev/null", clockScale));
  run->out_ = out;
  run->err_ = err;
  return run;
}

BackgroundRun::~BackgroundRun() {
  // A pid of 0 means already waited for or never started. Signalling a reaped pid could hit an
  // unrelated process, and kill with 0 would signal the tests' own process group.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

void BackgroundRun::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = 0;
}

bool BackgroundRun::Said(const std::string& text) const {
  // 600 looks 50 ms apart, so about 30 seconds at most.
  for (int i = 0; i < 600; ++i) {
    if (ReadFile(out_).find(text) != std::string::npos || ReadFile(err_).find(text) != std::string::npos) return true;
    usleep(50 * 1000);
  }
  return false;
}

RunResult BackgroundRun::Finish() {
  RunResult result;
  // Bounded: a run that does not end within a minute is ended and reported as killed.
  for (int i = 0; pid_ > 0 && i < 600; ++i) {
    int status = 0;
    // With WNOHANG this gives 0 while the child still runs, and the loop sleeps and tries again.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      result.status = ExitStatus(status);
      pid_ = 0;
      break;
    }
    usleep(100 * 1000);
  }
  // Still set only when the time ran out; the status then keeps its initial -1.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  result.out = ReadFile(out_);
  result.err = ReadFile(err_);
  return result;
}

std::filesystem::path ExamplesDir() { return CARDPRINT_EXAMPLES; }

// A missing file reads as empty text, just like an empty one.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A final newline adds no empty line: "a\nb\n" gives two lines, and empty text gives none.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace cardprint_test
