// Who answers the printer's message boxes while cardprint prints: the person at the terminal, or a
// fixed policy for runs without one (--on-error cancel | wait SECONDS).
#pragma once

#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

#include "command_options.h"
#include "host/user.h"

namespace cardprint {

class BoxAnswerer : public host::User {
 public:
  // pressButton: presses the virtual printer's button (null when the printer has none to press).
  BoxAnswerer(OnError policy, int waitSeconds, std::function<bool()> pressButton, std::FILE* in = stdin,
              std::FILE* out = stderr);

  int ShowMessageBox(const host::MessageBoxShown& box) override;
  void MessageBoxRemoved(const host::MessageBoxShown& box) override;

  // A box was answered in a way that ends the job (OK, Cancel, Abort).
  bool CancelledJob() const { return cancelled_; }
  // The text of the last box shown, for the final message.
  std::string LastBoxText() const;
  int BoxesShown() const { return shown_; }

  // Lets the progress line know that a box is on screen.
  bool BoxOpen() const { return open_ > 0; }

 private:
  int AskAtTerminal(const host::MessageBoxShown& box);
  int CancelAnswer(const host::MessageBoxShown& box);

  OnError policy_;
  int waitSeconds_;
  std::function<bool()> pressButton_;
  std::FILE* in_;
  std::FILE* out_;
  std::atomic<bool> cancelled_{false};
  std::atomic<int> shown_{0};
  std::atomic<int> open_{0};
  mutable std::mutex mutex_;
  std::string lastText_;
};

}  // namespace cardprint
