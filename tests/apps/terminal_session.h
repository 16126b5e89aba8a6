// Runs cardprint on a pseudo-terminal, as a person at a terminal would: reads what it shows, types replies.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace cardprint_test {

class TerminalSession {
 public:
  TerminalSession() = default;
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Starts the program with the arguments on a new terminal (stdin, stdout and stderr).
  bool Start(const std::vector<std::string>& argv);
  // Reads until the screen's text holds `text` after what earlier waits consumed; false when the program
  // ended or `realMs` passed first.
  bool WaitFor(const std::string& text, int realMs);
  // Types the text.
  bool Type(const std::string& text);
  // Reads to the end and returns the exit status (-1 when it does not end within realMs; it is then killed).
  int Finish(int realMs);
  // Everything the program showed so far.
  const std::string& Screen() const { return screen_; }

 private:
  bool ReadSome(int waitMs);

  pid_t pid_ = -1;
  int master_ = -1;
  std::string screen_;
  std::size_t consumed_ = 0;
  bool ended_ = false;
};

}  // namespace cardprint_test
