// The scripted user: answers from a script or a callback, records every box.
#include "host/scripted_user.h"

#include <chrono>

#include "win/user.h"

namespace host {

ScriptedUser::ScriptedUser() = default;

ScriptedUser::~ScriptedUser() {
  // Boxes still waiting are woken first. The installed user is cleared only if it is this one, so
  // a successor stays installed.
  ReleaseAll();
  if (InstalledUser() == this) InstallUser(nullptr);
}

void ScriptedUser::Push(ScriptedAnswer answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_.push_back(answer);
}

void ScriptedUser::SetHandler(std::function<ScriptedAnswer(const MessageBoxShown&)> handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  handler_ = std::move(handler);
}

std::vector<MessageBoxRecord> ScriptedUser::Boxes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return boxes_;
}

std::size_t ScriptedUser::BoxCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return boxes_.size();
}

// Counts boxes from the moment they are shown, answered or not. Returns at once if enough are
// there already, and false when the time runs out.
bool ScriptedUser::WaitForBoxes(std::size_t count, DWORD realTimeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(realTimeoutMs), [&] { return boxes_.size() >= count; });
}

// An index that has no box yet simply waits. A removed box counts as closed.
bool ScriptedUser::WaitForClosed(std::size_t index, DWORD realTimeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(realTimeoutMs),
                           [&] { return index < boxes_.size() && !boxes_[index].open; });
}

void ScriptedUser::ReleaseAll() {
  // Set before the wake-up, so that a woken wait finds the flag when it tests its condition.
  released_ = true;
  WakeUserWaits();
}

// Keeps the handler and the released flag. A box still open loses its record, so its answer is not
// recorded.
void ScriptedUser::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  script_.clear();
  boxes_.clear();
}

int ScriptedUser::ShowMessageBox(const MessageBoxShown& box) {
  ScriptedAnswer answer;
  bool scripted = false;
  std::function<ScriptedAnswer(const MessageBoxShown&)> handler;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    MessageBoxRecord record;
    record.box = box;
    // Recorded before it is answered, so a thread in WaitForBoxes can see the box while it is
    // open.
    boxes_.push_back(record);
    if (!script_.empty()) {
      // The script goes before the handler, which is only asked once the script is used up.
      answer = script_.front();
      script_.pop_front();
      scripted = true;
    } else {
      handler = handler_;
    }
  }
  changed_.notify_all();
  if (handler) {
    // Called on a copy and without the lock, so the handler may itself use Push or Boxes.
    answer = handler(box);
    scripted = true;
  }
  bool shown = true;
  if (answer.delayMs != 0 && !released_) shown = UserWait(answer.delayMs, [this] { return released_.load(); });
  if (!shown) return 0;  // removed; MessageBoxRemoved records it
  // After a release even a scripted button gives way to the default answer; button 0 asks for the
  // default too.
  int button = answer.button != 0 && !released_ ? answer.button : DefaultAnswer(box.type);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Looked up again by sequence, since the list may have grown or been cleared while the lock
    // was free.
    for (MessageBoxRecord& record : boxes_) {
      if (record.box.sequence == box.sequence) {
        record.answer = button;
        record.scripted = scripted;
        record.open = false;
      }
    }
  }
  changed_.notify_all();
  return button;
}

void ScriptedUser::MessageBoxRemoved(const MessageBoxShown& box) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (MessageBoxRecord& record : boxes_) {
      if (record.box.sequence == box.sequence) {
        record.answer = 0;
        record.open = false;
        record.removed = true;
      }
    }
  }
  changed_.notify_all();
}

}  // namespace host
