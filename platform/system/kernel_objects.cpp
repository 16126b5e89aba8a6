/*
 * Maps handle values to shared kernel objects and provides the wait that blocking calls use. The
 * handle table has its own mutex, while object state and waiting share KernelMutex and
 * KernelChanged. A waiter enters KernelWait holding KernelMutex, and whoever changes an object's
 * state must notify KernelChanged so that the waiter tests its condition again.
 */
#include "kernel_objects.h"

#include <atomic>
#include <unordered_map>

#include "clock_internal.h"
#include "win/errors.h"
#include "win/last_error.h"

namespace platform {
namespace {

std::mutex g_handle_mutex;
std::unordered_map<ULONG_PTR, std::shared_ptr<KernelObject>>& Handles() {
  static auto* handles = new std::unordered_map<ULONG_PTR, std::shared_ptr<KernelObject>>();
  return *handles;
}
// Grows by 4 per handle, so the values run 0x1000, 0x1004, 0x1008.
ULONG_PTR g_next_handle = 0x1000;

}  // namespace

HANDLE AddHandle(std::shared_ptr<KernelObject> object) {
  std::lock_guard<std::mutex> lock(g_handle_mutex);
  ULONG_PTR value = g_next_handle;
  g_next_handle += 4;
  Handles()[value] = std::move(object);
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  std::lock_guard<std::mutex> lock(g_handle_mutex);
  auto it = Handles().find(reinterpret_cast<ULONG_PTR>(handle));
  if (it == Handles().end()) return nullptr;
  return it->second;
}

bool RemoveHandle(HANDLE handle) {
  std::shared_ptr<KernelObject> last;  // destroyed outside the lock
  // Locals are destroyed in reverse order, so the mutex is released before `last` drops its
  // reference.
  std::lock_guard<std::mutex> lock(g_handle_mutex);
  auto it = Handles().find(reinterpret_cast<ULONG_PTR>(handle));
  if (it == Handles().end()) return false;
  last = std::move(it->second);
  Handles().erase(it);
  return true;
}

std::mutex& KernelMutex() {
  static auto* mutex = new std::mutex();
  return *mutex;
}

std::condition_variable& KernelChanged() {
  static auto* changed = new std::condition_variable();
  return *changed;
}

WaitOutcome KernelWait(std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready, DWORD platformMs) {
  // Termination is tested before ready(), so a thread told to end does not consume a satisfied
  // condition.
  if (TerminationPendingLocked()) return WaitOutcome::Terminated;
  if (ready()) return WaitOutcome::Satisfied;
  if (platformMs == 0) return WaitOutcome::TimedOut;
  // An instant clock needs no sleep: the whole time-out is added to it at once.
  if (platformMs != INFINITE && ClockIsInstant()) {
    AdvanceInstantClock(platformMs);
    return WaitOutcome::TimedOut;
  }
  const auto deadline = std::chrono::steady_clock::now() + RealDuration(platformMs);
  for (;;) {
    if (platformMs == INFINITE) {
      KernelChanged().wait(lock);
    } else if (KernelChanged().wait_until(lock, deadline) == std::cv_status::timeout) {
      // State may have changed just as time ran out, so both conditions are tested once more.
      if (TerminationPendingLocked()) return WaitOutcome::Terminated;
      return ready() ? WaitOutcome::Satisfied : WaitOutcome::TimedOut;
    }
    if (TerminationPendingLocked()) return WaitOutcome::Terminated;
    if (ready()) return WaitOutcome::Satisfied;
  }
}

}  // namespace platform

extern "C" PLATFORM_API BOOL WINAPI CloseHandle(HANDLE hObject) {
  if (hObject == GetCurrentThread()) return TRUE;  // pseudo handle
  if (!platform::RemoveHandle(hObject)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
