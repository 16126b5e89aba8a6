// A user for tests and CI: answers message boxes from a script or a callback and records every box.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <condition_variable>
#include <deque>
#include <string>
#include <vector>

#include "host/user.h"
#include "win/types.h"

namespace host {

struct ScriptedAnswer {
  int button = 0;          // 0: the box's default answer
  DWORD delayMs = 0;       // platform ms before answering; INFINITE keeps the box open until it is removed
};

struct MessageBoxRecord {
  MessageBoxShown box;
  int answer = 0;          // the answer given; 0 while open or when removed
  bool scripted = false;   // the answer came from the script or the callback
  bool open = true;        // still shown
  bool removed = false;    // ended by TerminateThread of its thread
};

class PLATFORM_API ScriptedUser : public User {
 public:
  ScriptedUser();
  ~ScriptedUser() override;

  // Answers, used in order by the boxes that come.
  void Push(ScriptedAnswer answer);
  void Push(int button, DWORD delayMs = 0) { Push(ScriptedAnswer{button, delayMs}); }
  void PushHold() { Push(ScriptedAnswer{0, INFINITE}); }
  // Asked when the script is empty; without it, an unscripted box gets its default answer.
  void SetHandler(std::function<ScriptedAnswer(const MessageBoxShown&)> handler);

  std::vector<MessageBoxRecord> Boxes() const;
  std::size_t BoxCount() const;
  // Blocks (in real time, at most timeoutMs) until at least `count` boxes have been shown.
  bool WaitForBoxes(std::size_t count, DWORD realTimeoutMs = 10000) const;
  // Blocks (in real time) until the box with this index is no longer open.
  bool WaitForClosed(std::size_t index, DWORD realTimeoutMs = 10000) const;
  // Answers every box that is open or held, and every later one, with its default answer (before uninstalling).
  void ReleaseAll();
  void Clear();

  int ShowMessageBox(const MessageBoxShown& box) override;
  void MessageBoxRemoved(const MessageBoxShown& box) override;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::deque<ScriptedAnswer> script_;
  std::function<ScriptedAnswer(const MessageBoxShown&)> handler_;
  std::vector<MessageBoxRecord> boxes_;
  std::atomic<bool> released_{false};
};

}  // namespace host
