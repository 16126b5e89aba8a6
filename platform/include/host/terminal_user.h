// A user at a terminal: prints each box and reads the answer from standard input.
#pragma once

#include <cstdio>
#include <mutex>

#include "host/user.h"
#include "win/types.h"

namespace host {

enum class TerminalPolicy {
  Ask,           // print the box and read the answer (Enter: the default button)
  DefaultAnswer, // print the box and take its default answer (for runs without a terminal)
};

class PLATFORM_API TerminalUser : public User {
 public:
  explicit TerminalUser(TerminalPolicy policy = TerminalPolicy::Ask, std::FILE* in = stdin, std::FILE* out = stderr);
  int ShowMessageBox(const MessageBoxShown& box) override;
  void MessageBoxRemoved(const MessageBoxShown& box) override;

 private:
  TerminalPolicy policy_;
  std::FILE* in_;
  std::FILE* out_;
  std::mutex mutex_;  // one box on the terminal at a time
};

}  // namespace host
