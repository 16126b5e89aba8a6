// The main of test programs whose code under test keeps process-wide state by design (a library that pins
// itself loaded and clears its state only when first loaded). Run whole, each test runs in a fresh process
// of its own, as CTest runs them one by one; a single test, or a listing, runs in this process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kChildMark = "CARD_TEST_FRESH_CHILD";

// Runs this program with the arguments; returns its exit status (-1 when it could not run) and its output.
int RunSelf(const std::vector<std::string>& args, std::string* output) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    dup2(pipeEnds[1], STDERR_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    setenv(kChildMark, "1", 1);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv("/proc/self/exe", argv.data());
    _exit(127);
  }
  close(pipeEnds[1]);
  char buffer[4096];
  ssize_t got = 0;
  while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) output->append(buffer, static_cast<std::size_t>(got));
  close(pipeEnds[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// The names "Suite.Test" that --gtest_list_tests prints.
std::vector<std::string> ListedTests(const std::string& listing) {
  std::vector<std::string> names;
  std::string suite;
  std::size_t start = 0;
  while (start < listing.size()) {
    std::size_t end = listing.find('\n', start);
    if (end == std::string::npos) end = listing.size();
    std::string line = listing.substr(start, end - start);
    start = end + 1;
    const std::size_t comment = line.find("  #");
    if (comment != std::string::npos) line = line.substr(0, comment);
    if (line.empty()) continue;
    if (line[0] != ' ') {
      suite = line;
    } else {
      names.push_back(suite + line.substr(line.find_first_not_of(' ')));
    }
  }
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> given(argv, argv + argc);
  testing::InitGoogleTest(&argc, argv);
  bool listing = false;
  for (const std::string& arg : given) listing = listing || arg.rfind("--gtest_list_tests", 0) == 0;
  if (std::getenv(kChildMark) != nullptr || listing) return RUN_ALL_TESTS();

  std::vector<std::string> listArgs = given;
  listArgs.push_back("--gtest_list_tests");
  std::string listed;
  if (RunSelf(listArgs, &listed) != 0) return RUN_ALL_TESTS();
  const std::vector<std::string> names = ListedTests(listed);
  if (names.size() <= 1) return RUN_ALL_TESTS();

  std::vector<std::string> passThrough;
  for (std::size_t i = 1; i < given.size(); ++i) {
    if (given[i].rfind("--gtest_filter", 0) != 0 && given[i].rfind("--gtest_output", 0) != 0) passThrough.push_back(given[i]);
  }
  std::vector<std::string> failed;
  for (const std::string& name : names) {
    std::vector<std::string> args = {given[0], "--gtest_filter=" + name};
    args.insert(args.end(), passThrough.begin(), passThrough.end());
    std::string output;
    const int status = RunSelf(args, &output);
    if (status == 0) {
      std::printf("[       OK ] %s (own process)\n", name.c_str());
    } else {
      std::printf("%s[  FAILED  ] %s (own process, exit %d)\n", output.c_str(), name.c_str(), status);
      failed.push_back(name);
    }
    std::fflush(stdout);
  }
  std::printf("[==========] %zu tests, each in a process of its own.\n", names.size());
  if (failed.empty()) {
    std::printf("[  PASSED  ] %zu tests.\n", names.size());
    return 0;
  }
  std::printf("[  FAILED  ] %zu tests, listed below:\n", failed.size());
  for (const std::string& name : failed) std::printf("[  FAILED  ] %s\n", name.c_str());
  return 1;
}
