// The platform clock: real time scaled by a factor, or instant.
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "clock_internal.h"
#include "host/clock.h"
#include "kernel_objects.h"
#include "win/clock.h"
#include "win/threads.h"

namespace platform {
namespace {

using Steady = std::chrono::steady_clock;

struct ClockState {
  std::mutex mutex;
  Steady::time_point realAnchor = Steady::now();
  double platformAnchorMs = 0;  // platform time at realAnchor
  double scale = 1.0;           // infinity: instant
  // Logs.
  std::vector<host::SleepRecord> sleeps;
  std::vector<host::WaitRecord> waits;
  std::unordered_map<DWORD, std::uint64_t> sleptByThread;
};

ClockState& State() {
  static auto* state = new ClockState();
  return *state;
}

constexpr std::size_t kLogLimit = 65536;

template <class T>
void Append(std::vector<T>& log, const T& record) {
  if (log.size() >= kLogLimit) log.erase(log.begin(), log.begin() + kLogLimit / 2);
  log.push_back(record);
}

double NowLocked(ClockState& s) {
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
  if (std::isinf(scale)) return Steady::duration::zero();
  return std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double, std::milli>(platformMs / scale));
}

void AdvanceInstantClock(DWORD platformMs) {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (std::isinf(s.scale)) s.platformAnchorMs += platformMs;
}

void RecordSleep(DWORD threadId, DWORD platformMs) {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  Append(s.sleeps, host::SleepRecord{threadId, platformMs});
  if (platformMs != INFINITE) s.sleptByThread[threadId] += platformMs;
}

void RecordWait(DWORD threadId, DWORD platformMs, bool timedOut) {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  Append(s.waits, host::WaitRecord{threadId, platformMs, timedOut});
}

}  // namespace platform

namespace host {

bool SetClockScale(double factor) {
  if (!(factor > 0)) return false;
  platform::ClockState& s = platform::State();
  std::lock_guard<std::mutex> lock(s.mutex);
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
  auto it = s.sleptByThread.find(threadId);
  return it == s.sleptByThread.end() ? 0 : it->second;
}

void ClearSleepLog() {
  platform::ClockState& s = platform::State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.sleeps.clear();
  s.waits.clear();
  s.sleptByThread.clear();
}

}  // namespace host

extern "C" PLATFORM_API void WINAPI Sleep(DWORD dwMilliseconds) {
  if (platform::TerminationPending()) platform::UnwindTerminatedThread();
  platform::RecordSleep(GetCurrentThreadId(), dwMilliseconds);
  if (dwMilliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  std::unique_lock<std::mutex> lock(platform::KernelMutex());
  // Nothing wakes a sleep but the end of its thread.
  if (platform::KernelWait(lock, [] { return false; }, dwMilliseconds) == platform::WaitOutcome::Terminated) {
    lock.unlock();
    platform::UnwindTerminatedThread();
  }
}

extern "C" PLATFORM_API ULONGLONG WINAPI GetTickCount64(void) {
  return static_cast<ULONGLONG>(host::PlatformTimeMs());
}

extern "C" PLATFORM_API DWORD WINAPI GetTickCount(void) { return static_cast<DWORD>(GetTickCount64()); }
