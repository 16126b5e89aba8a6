// Handles of kernel objects and the one wait that every blocking call of the platform goes through.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "win/threads.h"
#include "win/types.h"

namespace platform {

enum class ObjectKind { File, Thread, Event };

struct KernelObject {
  explicit KernelObject(ObjectKind k) : kind(k) {}
  virtual ~KernelObject() = default;
  const ObjectKind kind;
};

// Handle values are never reused, so a stale handle is refused instead of reaching another object.
HANDLE AddHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
bool RemoveHandle(HANDLE handle);

template <class T>
std::shared_ptr<T> LookupAs(HANDLE handle, ObjectKind kind) {
  std::shared_ptr<KernelObject> object = LookupHandle(handle);
  if (!object || object->kind != kind) return nullptr;
  return std::static_pointer_cast<T>(object);
}

// Waits are few, so all kernel objects share one lock and one condition.
std::mutex& KernelMutex();
std::condition_variable& KernelChanged();

// Fields are guarded by KernelMutex.
struct ThreadObject : KernelObject {
  ThreadObject() : KernelObject(ObjectKind::Thread) {}
  DWORD id = 0;
  LPTHREAD_START_ROUTINE start = nullptr;
  void* parameter = nullptr;
  bool resumed = false;
  bool finished = false;
  DWORD exitCode = STILL_ACTIVE;
  // Set under KernelMutex, read without it too: every sleep of the thread asks.
  std::atomic<bool> terminateRequested = false;
  DWORD terminateCode = 0;
};

struct EventObject : KernelObject {
  EventObject() : KernelObject(ObjectKind::Event) {}
  bool manualReset = false;
  bool signaled = false;
};

// The platform thread running on the calling thread, or null for threads the platform did not start.
std::shared_ptr<ThreadObject> CurrentThreadObject();
// Under KernelMutex: whether the calling thread has been told to end.
bool TerminationPendingLocked();
bool TerminationPending();
// The calling thread's id; first ends the thread when it has been told to end (one look at the thread).
DWORD ThreadIdUnlessEnding();
// Ends the calling platform thread by unwinding to its start; caught in the thread's trampoline.
[[noreturn]] void UnwindTerminatedThread();

enum class WaitOutcome { Satisfied, TimedOut, Terminated };
// With `lock` held on KernelMutex: waits until ready(), the time-out on the platform clock, or the end of the
// calling thread. INFINITE waits without time-out.
WaitOutcome KernelWait(std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready, DWORD platformMs);

}  // namespace platform
