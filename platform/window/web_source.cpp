// The front-end's commands from web requests: a request hands its command to the thread that works the views
// and waits until that thread asks for the next one; what was shown and said in between is the answer.
#include <chrono>

#include "host/web_front.h"

namespace host {

WebState WebSource::StateLocked() const {
  WebState state;
  state.stack = stack_;
  state.said = said_;
  state.ended = ended_;
  state.busy = !ended_ && !waiting_;
  state.revision = revision_;
  return state;
}

WebState WebSource::Look() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return StateLocked();
}

WebState WebSource::Act(const std::string& command, int waitMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  if (!command.empty() && !ended_) {
    if (!waiting_ || posted_) {
      said_ = {"refused: the last action is still running; \"" + command + "\" was not taken"};
      ++revision_;
      return StateLocked();
    }
    pending_ = command;
    posted_ = true;
    const std::uint64_t asked = asks_;
    changed_.notify_all();
    changed_.wait_until(lock, until, [&] { return ended_ || (asks_ > asked && waiting_); });
  } else if (!ended_ && !waiting_) {
    changed_.wait_until(lock, until, [&] { return ended_ || waiting_; });
  }
  return StateLocked();
}

void WebSource::Quit() {
  std::lock_guard<std::mutex> lock(mutex_);
  quit_ = true;
  changed_.notify_all();
}

void WebSource::Ended(const std::string& outcome) {
  std::lock_guard<std::mutex> lock(mutex_);
  ended_ = true;
  waiting_ = false;
  stack_.clear();
  if (!outcome.empty()) said_.push_back(outcome);
  ++revision_;
  changed_.notify_all();
}

bool WebSource::Next(const FrontView& front, std::string* command) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The front as it is now replaces what was last shown of the innermost view.
  if (!stack_.empty() && stack_.back().kind == front.kind && stack_.back().caption == front.caption) {
    const int depth = stack_.back().depth;
    stack_.back() = front;
    stack_.back().depth = depth;
  }
  ++asks_;
  waiting_ = true;
  ++revision_;
  changed_.notify_all();
  // A message box taken away by another thread stops waiting for its answer.
  while (!posted_ && !quit_) {
    changed_.wait_for(lock, std::chrono::milliseconds(100));
    if (front.kind == FrontKind::MessageBox && BoxRemoved()) {
      waiting_ = false;
      command->clear();
      return true;
    }
  }
  waiting_ = false;
  if (quit_) return false;
  *command = pending_;
  posted_ = false;
  said_.clear();
  return true;
}

void WebSource::Show(const FrontView& view) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::size_t depth = view.depth < 0 ? 0 : static_cast<std::size_t>(view.depth);
  stack_.resize(depth + 1);
  stack_[depth] = view;
  ++revision_;
}

void WebSource::Say(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  said_.push_back(line);
}

}  // namespace host
