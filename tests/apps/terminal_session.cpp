/*
 * Drives a child program through the master side of a pseudo-terminal. Start must come first;
 * WaitFor and Finish then both read through ReadSome, which appends to screen_ and sets ended_ for
 * good once reading fails. consumed_ moves past each match, so successive waits must find their
 * texts in order.
 */
#include "terminal_session.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace cardprint_test {
namespace {

int RemainingMs(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

// A positive pid_ means the child has not been reaped, as Finish resets it after doing so. Waiting
// after the kill leaves no zombie.
TerminalSession::~TerminalSession() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

bool TerminalSession::Start(const std::vector<std::string>& argv) {
  std::vector<std::string> args = argv;
  std::vector<char*> pointers;
  for (std::string& a : args) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  winsize size{};
  size.ws_row = 40;
  size.ws_col = 120;
  const pid_t pid = forkpty(&master_, nullptr, nullptr, &size);
  if (pid < 0) return false;
  if (pid == 0) {
    execv(pointers[0], pointers.data());
    // Reached only when execv fails; without it the child would carry on running the test
    // program's own code.
    _exit(127);
  }
  pid_ = pid;
  return true;
}

bool TerminalSession::ReadSome(int waitMs) {
  if (ended_) return false;
  pollfd p{master_, POLLIN, 0};
  // A quiet interval is not an end, so it returns true and callers keep going until their own
  // deadline.
  if (poll(&p, 1, waitMs) <= 0) return true;
  char buffer[4096];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  // The terminal reports an error once the program and every holder of its side have gone.
  if (n <= 0) {
    ended_ = true;
    return false;
  }
  screen_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

bool TerminalSession::WaitFor(const std::string& text, int realMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
  while (true) {
    // Searching before checking the deadline lets text that is already read match even after the
    // program has ended.
    const std::size_t at = screen_.find(text, consumed_);
    if (at != std::string::npos) {
      consumed_ = at + text.size();
      return true;
    }
    const int left = RemainingMs(deadline);
    if (left == 0 || !ReadSome(std::min(left, 100))) return false;
  }
}

bool TerminalSession::Type(const std::string& text) {
  return write(master_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

int TerminalSession::Finish(int realMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
  while (RemainingMs(deadline) > 0 && ReadSome(100)) {
  }
  if (pid_ <= 0) return -1;
  int status = 0;
  pid_t done = waitpid(pid_, &status, WNOHANG);
  while (done == 0 && RemainingMs(deadline) > 0) {
    ReadSome(50);
    done = waitpid(pid_, &status, WNOHANG);
  }
  if (done == 0) return -1;  // the destructor kills it
  pid_ = -1;
  // Death by a signal maps above 128, for example 137 for SIGKILL (9), which keeps it apart from
  // the -1 for a timeout.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace cardprint_test
