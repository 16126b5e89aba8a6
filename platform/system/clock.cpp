// The platform clock: real time scaled by a factor, or instant.
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "clock_internal.h"
#include "host/clock.h"
#include "kernel_objects.h"
#include "win/clock.h"
#include "win/threads.h"

namespace platform {
namespace {

using Steady = std::chrono::steady_clock;

// Platform time is platformAnchorMs plus the real time since realAnchor times scale: with an
// anchor of 1000 and a scale of 2, 50 real ms later it is 1100. On the instant clock the anchor
// itself is the current time and moves only when a sleep or time-out is added to it. The mutex
// guards all the other fields.
struct ClockState {
  std::mutex mutex;
  Steady::time_point realAnchor = Steady::now();
  double platformAnchorMs = 0;  // platform time at realAnchor
  double scale = 1.0;           // infinity: instant
  // Logs.
  std::vector<host::SleepRecord> sleeps;
  std::vector<host::WaitRecord> waits;
  // Platform time slept by each thread. Few threads sleep, and mostly the same one many times over, so a short
  // list with the last one found is cheaper than a hash table.
  std::vector<std::pair<DWORD, std::uint64_t>> sleptByThread;
  std::size_t lastSleeper = 0;
};

// Allocated once and never deleted, so threads still running while the process exits do not meet a
// destroyed mutex.
ClockState& State() {
  static auto* state = new ClockState();
  return *state;
}

constexpr std::size_t kLogLimit = 65536;

template <class T>
void Append(std::vector<T>& log, const T& record) {
  // A full log loses its oldest 32768 records in one go, so the cost of shifting the rest is
  // spread over many appends.
  if (log.size() >= kLogLimit) log.erase(log.begin(), log.begin() + kLogLimit / 2);
  log.push_back(record);
}

// The pointer leads into the vector, so it holds only under the mutex and until an entry is added
// or the list is cleared.
std::uint64_t* SleptEntry(ClockState& s, DWORD threadId) {
  if (s.lastSleeper < s.sleptByThread.size() && s.sleptByThread[s.lastSleeper].first == threadId)
    return &s.sleptByThread[s.lastSleeper].second;
  for (std::size_t i = 0; i < s.sleptByThread.size(); ++i) {
    if (s.sleptByThread[i].first == threadId) {
      s.lastSleeper = i;
      return &s.sleptByThread[i].second;
    }
  }
  return nullptr;
}

void AddSleptLocked(ClockState& s, DWORD threadId, DWORD platformMs) {
  Append(s.sleeps, host::SleepRecord{threadId, platformMs});
  // An endless sleep is logged but not added up, since INFINITE would count as 4294967295 ms.
  if (platformMs == INFINITE) return;
  if (std::uint64_t* slept = SleptEntry(s, threadId)) {
    *slept += platformMs;
    return;
  }
  s.lastSleeper = s.sleptByThread.size();
  s.sleptByThread.emplace_back(threadId, platformMs);
}

double NowLocked(ClockState& s) {
  // Must come before the multiplication: zero elapsed time times infinity is not a number.
  if (std::isinf(s.scale)) return s.platformAnchorMs;
  std::chrono::duration<double, std::milli> real = Steady::now() - s.realAnchor;
  return s.platformAnchorMs + real.count() * s.scale;
}

}  // namespace

bool ClockIsInstant() {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return std::isinf(s.scale);
}

Steady::duration RealDuration(DWORD platformMs) {
  ClockState& s = State();
  double scale;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    scale = s.scale;
  }
  // Otherwise 100 platform ms at scale 4 take 25 real ms.
  if (std::isinf(scale)) return Steady::duration::zero();
  return std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double, std::milli>(platformMs / scale));
}

void AdvanceInstantClock(DWORD platformMs) {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  // The scale is looked at again under the lock, because it may have changed since the caller
  // asked; on a running clock this would make time jump.
  if (std::isinf(s.scale)) s.platformAnchorMs += platformMs;
}

void RecordSleep(DWORD threadId, DWORD platformMs) {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  AddSleptLocked(s, threadId, platformMs);
}

bool SleepIfInstant(DWORD threadId, DWORD platformMs) {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!std::isinf(s.scale)) return false;
  AddSleptLocked(s, threadId, platformMs);
  s.platformAnchorMs += platformMs;
  return true;
}

void RecordWait(DWORD threadId, DWORD platformMs, bool timedOut) {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  Append(s.waits, host::WaitRecord{threadId, platformMs, timedOut});
}

}  // namespace platform

namespace host {

bool SetClockScale(double factor) {
  // Written as a negation so that NaN is refused too; infinity passes and selects the instant
  // clock.
  if (!(factor > 0)) return false;
  platform::ClockState& s = platform::State();
  std::lock_guard<std::mutex> lock(s.mutex);
  // The time so far is fixed at the old scale before the anchor and scale change, so the clock
  // does not jump. After 500 ms at scale 1, a switch to 10 sets the anchor to 500, and 10 real ms
  // later the time is 600.
  s.platformAnchorMs = platform::NowLocked(s);
  s.realAnchor = platform::Steady::now();
  s.scale = factor;
  return true;
}

double ClockScale() {
  platform::ClockState& s = platform::State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.scale;
}

double PlatformTimeMs() {
  platform::ClockState& s = platform::State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return platform::NowLocked(s);
}

std::vector<SleepRecord> SleepLog() {
  platform::ClockState& s = platform::State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.sleeps;
}

std::vector<WaitRecord> WaitLog() {
  platform::ClockState& s = platform::State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.waits;
}

std::uint64_t SleptMs(DWORD threadId) {
  platform::ClockState& s = platform::State();
  std::lock_guard<std::mutex> lock(s.mutex);
  const std::uint64_t* slept = platform::SleptEntry(s, threadId);
  return slept == nullptr ? 0 : *slept;
}

void ClearSleepLog() {
  platform::ClockState& s = platform::State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.sleeps.clear();
  s.waits.clear();
  // The totals go with the logs, so SleptMs starts again from 0. lastSleeper may now be out of
  // range, which SleptEntry checks before using it.
  s.sleptByThread.clear();
}

}  // namespace host

extern "C" PLATFORM_API void WINAPI Sleep(DWORD dwMilliseconds) {
  const DWORD threadId = platform::ThreadIdUnlessEnding();
  // An instant sleep takes no time, so the end check above is all the waiting it needs.
  if (dwMilliseconds != 0 && dwMilliseconds != INFINITE && platform::SleepIfInstant(threadId, dwMilliseconds)) return;
  // Logged before the wait, so a sleep cut short by the end of its thread still shows the full
  // time asked for.
  platform::RecordSleep(threadId, dwMilliseconds);
  if (dwMilliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  std::unique_lock<std::mutex> lock(platform::KernelMutex());
  // Nothing wakes a sleep but the end of its thread.
  if (platform::KernelWait(lock, [] { return false; }, dwMilliseconds) == platform::WaitOutcome::Terminated) {
    // Released first, so that nothing run by the unwinding finds the mutex held by its own thread.
    lock.unlock();
    platform::UnwindTerminatedThread();
  }
}

extern "C" PLATFORM_API ULONGLONG WINAPI GetTickCount64(void) {
  return static_cast<ULONGLONG>(host::PlatformTimeMs());
}

// Keeps the low 32 bits, so the count wraps to 0 after about 49.7 days of platform time.
extern "C" PLATFORM_API DWORD WINAPI GetTickCount(void) { return static_cast<DWORD>(GetTickCount64()); }
