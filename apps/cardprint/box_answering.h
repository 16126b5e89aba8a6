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

  // A printer error's box was answered in a way that ends the job (OK, Cancel, Abort). Only the monitor's
  // error boxes (system-modal) end a job so; OK on an alert or a warning only closes it.
  bool CancelledJob() const { return cancelled_; }
  // The last box shown went away without an answer: the error was cleared at the printer, or the printer
  // could no longer be asked.
  bool LastBoxRemoved() const { return lastRemoved_; }
  // While a job is watched, a removed box is told by the watcher, which learns what became of the job;
  // otherwise it is told at once.
  void WatchRemovals(bool on) { watching_ = on; }
  // Boxes removed since the last call.
  int TakeRemovals() { return removals_.exchange(0); }
  // The watcher's word on a removed box, once it knows whether the job goes on.
  void TellRemoval(bool jobGoesOn);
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
  std::atomic<bool> lastRemoved_{false};
  std::atomic<bool> watching_{false};
  std::atomic<int> removals_{0};
  std::atomic<int> shown_{0};
  std::atomic<int> open_{0};
  mutable std::mutex mutex_;
  std::string lastText_;
};

}  // namespace cardprint
