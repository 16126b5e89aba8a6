// Runs the cardprint program on a temporary system root and collects what it said.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace cardprint_test {

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// A cardprint run in the background (a printer being served, a job being printed); ended with SIGTERM
// when it has not ended itself.
class BackgroundRun {
 public:
  explicit BackgroundRun(pid_t pid) : pid_(pid) {}
  ~BackgroundRun();
  BackgroundRun(const BackgroundRun&) = delete;
  BackgroundRun& operator=(const BackgroundRun&) = delete;
  // Waits for the end (real time, bounded) and returns what it said, as Run does.
  RunResult Finish();
  // Waits (real time, bounded) until its stdout or stderr holds the text.
  bool Said(const std::string& text) const;
  // Ends it with SIGKILL, without a chance to clean up, and waits for it.
  void Kill();

 private:
  pid_t pid_;
  friend class CliFixture;
  std::filesystem::path out_, err_;
};

class CliFixture {
 public:
  CliFixture();
  ~CliFixture();
  // cardprint --root ROOT --clock-scale ... args; stdin is empty.
  RunResult Run(const std::vector<std::string>& args) const;
  // The same with `input` on stdin; not `scaled`: without --clock-scale.
  RunResult RunWithInput(const std::vector<std::string>& args, const std::string& input, bool scaled = true) const;
  // As Run, by a user without root's rights (nobody) when the tests run as root, whom file modes bind; status
  // 127 when cardprint cannot be started as that user here.
  RunResult RunUnprivileged(const std::vector<std::string>& args) const;
  // cardprint with `args` alone: no --root or --clock-scale of the fixture's.
  RunResult RunAsWritten(const std::vector<std::string>& args) const;
  // Without --clock-scale: the clock cardprint chooses itself.
  RunResult RunWithOwnClock(const std::vector<std::string>& args) const;
  // The same, on root `root` (default: root()), not waited for; `name` keeps its output files apart. The clock
  // runs `clockScale` times as fast.
  std::unique_ptr<BackgroundRun> Start(const std::vector<std::string>& args, const std::string& name,
                                       const std::filesystem::path& root = {}, const char* clockScale = "1000") const;
  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path root() const { return dir_ / "root"; }
  std::filesystem::path Write(const std::string& name, const std::string& text) const;

 private:
  std::filesystem::path dir_;
};

// Path of the examples folder of the source tree.
std::filesystem::path ExamplesDir();
std::string ReadFile(const std::filesystem::path& path);
std::vector<std::string> Lines(const std::string& text);

}  // namespace cardprint_test
