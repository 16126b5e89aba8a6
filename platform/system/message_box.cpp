// MessageBoxW: hands the box to the installed user. A box whose thread is ended by TerminateThread is removed:
// the user is told, and the thread unwinds with the code given to TerminateThread.
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>

#include "host/text.h"
#include "host/user.h"
#include "kernel_objects.h"
#include "win/errors.h"
#include "win/last_error.h"
#include "win/threads.h"
#include "win/user.h"

namespace host {

User::~User() = default;
void User::MessageBoxRemoved(const MessageBoxShown&) {}

namespace {

struct Installation {
  std::mutex mutex;
  std::condition_variable idle;
  User* user = nullptr;
  // Boxes in progress for each user. Release erases an entry at zero, so a missing entry means the
  // user is idle.
  std::map<User*, int> callsRunning;
};

Installation& State() {
  static auto* state = new Installation();
  return *state;
}

std::atomic<std::uint64_t> g_next_box{1};

// A non-null result must be paired with one Release; null means nobody is installed and nothing
// was counted.
User* Acquire() {
  Installation& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.user) ++s.callsRunning[s.user];
  return s.user;
}

void Release(User* user) {
  Installation& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (--s.callsRunning[user] == 0) {
    s.callsRunning.erase(user);
    s.idle.notify_all();
  }
}

}  // namespace

User* InstallUser(User* user) {
  Installation& s = State();
  std::unique_lock<std::mutex> lock(s.mutex);
  User* previous = s.user;
  s.user = user;
  // New boxes already go to the new user; this waits until the previous one has returned from its
  // last box, so the caller may then destroy it. Installing the same user again does not wait.
  if (previous && previous != user) s.idle.wait(lock, [&] { return s.callsRunning.count(previous) == 0; });
  return previous;
}

User* InstalledUser() {
  Installation& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.user;
}

// False means only that the thread is being ended; a time-out also gives true. An empty `done`
// waits out the full time, and `done` runs with KernelMutex held, so it must not take that mutex.
bool UserWait(DWORD platformMs, const std::function<bool()>& done) {
  std::unique_lock<std::mutex> lock(platform::KernelMutex());
  auto ready = [&] { return done && done(); };
  return platform::KernelWait(lock, ready, platformMs) != platform::WaitOutcome::Terminated;
}

// A waiter holds KernelMutex from testing its condition until it sleeps. Passing through the mutex
// first means the notification cannot fall between those two steps and be lost.
void WakeUserWaits() {
  { std::lock_guard<std::mutex> lock(platform::KernelMutex()); }
  platform::KernelChanged().notify_all();
}

bool BoxRemoved() { return platform::TerminationPending(); }

}  // namespace host

extern "C" PLATFORM_API int WINAPI MessageBoxW(HWND, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
  if (platform::TerminationPending()) platform::UnwindTerminatedThread();
  if (host::MessageBoxButtons(uType).empty()) {
    SetLastError(ERROR_INVALID_MSGBOX_STYLE);
    return 0;
  }
  host::MessageBoxShown box{host::g_next_box++, GetCurrentThreadId(), lpText ? lpText : u"",
                            lpCaption ? lpCaption : u"Error", uType};
  host::User* user = host::Acquire();
  if (!user) {
    // Nobody to ask: the box is written where a developer sees it and takes the answer Enter would give.
    int answer = host::DefaultAnswer(uType);
    std::fprintf(stderr, "[message box, no user installed] %s: %s [%s] -> %s\n", host::Utf8(box.caption).c_str(),
                 host::Utf8(box.text).c_str(), host::DescribeMessageBoxType(uType).c_str(),
                 host::AnswerName(answer).c_str());
    return answer;
  }
  int answer = user->ShowMessageBox(box);
  // Read once, so that telling the user and unwinding the thread agree even if termination is
  // requested in between.
  bool removed = platform::TerminationPending();
  if (removed) user->MessageBoxRemoved(box);
  // Must come before the unwinding, which does not return; otherwise the count would stay up and
  // InstallUser would wait forever.
  host::Release(user);
  if (removed) platform::UnwindTerminatedThread();
  if (!host::IsAnswerOf(uType, answer)) {
    int fallback = host::DefaultAnswer(uType);
    std::fprintf(stderr, "[message box] the user answered %d, which is not a button of the box; taking %s\n", answer,
                 host::AnswerName(fallback).c_str());
    answer = fallback;
  }
  return answer;
}
