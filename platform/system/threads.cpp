// Threads started by the platform, their exit codes, and their cooperative forced end.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "clock_internal.h"
#include "kernel_objects.h"
#include "win/errors.h"
#include "win/last_error.h"
#include "win/threads.h"

namespace platform {
namespace {

// Thrown only by UnwindTerminatedThread and caught only in RunThread.
struct ThreadTerminated {};

// One counter serves both created threads and threads the platform did not start, so their ids do
// not collide until it wraps.
std::atomic<DWORD> g_next_thread_id{1000};
DWORD NewThreadId() { return g_next_thread_id.fetch_add(4); }

thread_local std::shared_ptr<ThreadObject> t_current;
// What the hot calls (thread id, the end check of every sleep) read of the calling thread: trivial, so no
// initialisation guard, and in the static TLS block (this library is loaded with the program, never opened
// later), so no look-up call. `self` mirrors t_current, which keeps the object alive meanwhile; threads the
// platform did not start get an id of their own on first use.
struct ThreadSlot {
  ThreadObject* self = nullptr;
  DWORD foreignId = 0;
};
thread_local ThreadSlot t_slot __attribute__((tls_model("initial-exec")));

// Stands for whichever thread uses it. It has no entry in the handle table, so it must be compared
// for before a lookup.
const HANDLE kCurrentThreadPseudo = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));

// Body of every thread made by CreateThread. The shared pointer is taken by value, so the object
// outlives the closing of its handles for as long as the thread runs.
void RunThread(std::shared_ptr<ThreadObject> thread) {
  t_current = thread;
  t_slot.self = thread.get();
  {
    std::unique_lock<std::mutex> lock(KernelMutex());
    // A thread created suspended parks here until ResumeThread. A termination request also lets it
    // through, so a thread that was never resumed can still end.
    KernelChanged().wait(lock, [&] { return thread->resumed || thread->terminateRequested; });
  }
  DWORD code = 0;
  // A thread ended while still suspended never enters its start routine.
  if (!TerminationPending()) {
    try {
      code = thread->start(thread->parameter);
    } catch (const ThreadTerminated&) {
      // The thread was ended from outside (or by ExitThread); its exit code is the one given there.
    }
  }
  {
    std::lock_guard<std::mutex> lock(KernelMutex());
    // Both fields are set under the kernel lock, so whoever sees finished there also finds the
    // exit code. A requested code wins even when the start routine returned by itself before
    // noticing the request.
    thread->finished = true;
    thread->exitCode = thread->terminateRequested ? thread->terminateCode : code;
  }
  KernelChanged().notify_all();
  // The raw pointer goes first, because resetting t_current may destroy the object it points to.
  t_slot.self = nullptr;
  t_current.reset();
}

// Gives null for the pseudo handle on a thread the platform did not start, which callers report as
// an invalid handle.
std::shared_ptr<ThreadObject> ThreadOf(HANDLE handle) {
  if (handle == kCurrentThreadPseudo) return t_current;
  return LookupAs<ThreadObject>(handle, ObjectKind::Thread);
}

// Reads the atomic flag without the kernel lock, so it is cheap enough for frequent checks. A null
// self, meaning a thread not started here, never counts as ending.
bool TerminationRequested(ThreadObject* self) {
  return self != nullptr && self->terminateRequested.load(std::memory_order_acquire);
}

// An id of 0 marks a slot not yet numbered; the number given on first use stays with the thread
// from then on.
DWORD SlotThreadId(ThreadSlot& slot) {
  if (slot.self != nullptr) return slot.self->id;
  if (slot.foreignId == 0) slot.foreignId = NewThreadId();
  return slot.foreignId;
}

}  // namespace

std::shared_ptr<ThreadObject> CurrentThreadObject() { return t_current; }

bool TerminationPendingLocked() {
  ThreadObject* self = t_slot.self;
  return self != nullptr && self->terminateRequested;
}

bool TerminationPending() { return TerminationRequested(t_slot.self); }

// Fetches the thread-local slot once for both the end check and the id. It does not return if the
// thread has been told to end.
DWORD ThreadIdUnlessEnding() {
  ThreadSlot& slot = t_slot;
  if (TerminationRequested(slot.self)) UnwindTerminatedThread();
  return SlotThreadId(slot);
}

// Unwinding runs the destructors of all frames up to RunThread. The termination flag must be set
// beforehand: RunThread takes terminateCode only when it is, and would otherwise report exit code
// 0.
void UnwindTerminatedThread() { throw ThreadTerminated{}; }

}  // namespace platform

using platform::ThreadObject;

extern "C" PLATFORM_API HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE lpStartAddress,
                                                   LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId) {
  if (!lpStartAddress) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto thread = std::make_shared<ThreadObject>();
  thread->id = platform::NewThreadId();
  thread->start = lpStartAddress;
  thread->parameter = lpParameter;
  thread->resumed = (dwCreationFlags & CREATE_SUSPENDED) == 0;
  try {
    // The thread is detached, since its end is observed through the object's finished flag and not
    // by joining. It may already be running, or even be done, before its id and handle reach the
    // caller. Failure to start throws, which becomes an error code here.
    std::thread(platform::RunThread, thread).detach();
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (lpThreadId) *lpThreadId = thread->id;
  return platform::AddHandle(thread);
}

// Suspension is a flag and not a count, so the previous count returned is 1 for the first resume
// of a suspended thread and 0 after that.
extern "C" PLATFORM_API DWORD WINAPI ResumeThread(HANDLE hThread) {
  std::shared_ptr<ThreadObject> thread = platform::ThreadOf(hThread);
  if (!thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<DWORD>(-1);
  }
  DWORD previous;
  {
    std::lock_guard<std::mutex> lock(platform::KernelMutex());
    previous = thread->resumed ? 0 : 1;
    thread->resumed = true;
  }
  platform::KernelChanged().notify_all();
  return previous;
}

extern "C" PLATFORM_API BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
  std::shared_ptr<ThreadObject> thread = platform::ThreadOf(hThread);
  if (!thread || !lpExitCode) {
    SetLastError(thread ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The lock keeps finished and exitCode consistent with each other while RunThread sets them.
  std::lock_guard<std::mutex> lock(platform::KernelMutex());
  *lpExitCode = thread->finished ? thread->exitCode : STILL_ACTIVE;
  return TRUE;
}

// Ends a thread cooperatively: the request is recorded and waiters are woken, but the target
// unwinds only when it next checks the flag or waits. TRUE therefore means requested, not
// finished; wait on the handle to know that it has ended.
extern "C" PLATFORM_API BOOL WINAPI TerminateThread(HANDLE hThread, DWORD dwExitCode) {
  std::shared_ptr<ThreadObject> thread = platform::ThreadOf(hThread);
  if (!thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> lock(platform::KernelMutex());
    // The first request decides the exit code; later ones succeed without changing it.
    if (thread->finished || thread->terminateRequested) return TRUE;
    // The flag can be seen without the lock before the code is stored. RunThread reads the code
    // under this lock, so it gets both.
    thread->terminateRequested = true;
    thread->terminateCode = dwExitCode;
  }
  platform::KernelChanged().notify_all();
  // A thread ending itself does not return from here. The kernel lock was released above, and
  // RunThread takes it again after the unwinding.
  if (thread == platform::CurrentThreadObject()) platform::UnwindTerminatedThread();
  return TRUE;
}

extern "C" PLATFORM_API void WINAPI ExitThread(DWORD dwExitCode) {
  std::shared_ptr<ThreadObject> thread = platform::CurrentThreadObject();
  if (!thread) {
    std::fprintf(stderr, "ExitThread: only threads started with CreateThread can end this way\n");
    std::abort();
  }
  {
    std::lock_guard<std::mutex> lock(platform::KernelMutex());
    // If another thread has already asked for the end, its exit code is kept and this one is
    // dropped.
    if (!thread->terminateRequested) {
      thread->terminateRequested = true;
      thread->terminateCode = dwExitCode;
    }
  }
  platform::UnwindTerminatedThread();
}

// Works on any thread and, unlike ThreadIdUnlessEnding, does not act on a pending termination.
extern "C" PLATFORM_API DWORD WINAPI GetCurrentThreadId(void) {
  return platform::SlotThreadId(platform::t_slot);
}

extern "C" PLATFORM_API DWORD WINAPI GetThreadId(HANDLE Thread) {
  // Handled before ThreadOf, which has no object for a thread the platform did not start, although
  // such a thread does have an id.
  if (Thread == platform::kCurrentThreadPseudo) return GetCurrentThreadId();
  std::shared_ptr<ThreadObject> thread = platform::ThreadOf(Thread);
  if (!thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return thread->id;
}

extern "C" PLATFORM_API HANDLE WINAPI GetCurrentThread(void) { return platform::kCurrentThreadPseudo; }

namespace {

// Must be called with the kernel lock held, as the state it reads changes under it. A file always
// counts as signaled, so waiting on one never blocks.
bool IsSignaled(const std::shared_ptr<platform::KernelObject>& object) {
  switch (object->kind) {
    case platform::ObjectKind::Thread:
      return static_cast<ThreadObject&>(*object).finished;
    case platform::ObjectKind::Event:
      return static_cast<platform::EventObject&>(*object).signaled;
    case platform::ObjectKind::File:
      return true;
  }
  return false;
}

// A successful wait resets an auto-reset event, so one signal releases one waiter. Manual-reset
// events, threads and files stay signaled.
void Consume(const std::shared_ptr<platform::KernelObject>& object) {
  if (object->kind == platform::ObjectKind::Event) {
    auto& event = static_cast<platform::EventObject&>(*object);
    if (!event.manualReset) event.signaled = false;
  }
}

}  // namespace

extern "C" PLATFORM_API DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                                                            DWORD dwMilliseconds) {
  if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  // Holding the objects here keeps them alive during the wait even if another thread closes the
  // handles.
  std::vector<std::shared_ptr<platform::KernelObject>> objects;
  for (DWORD i = 0; i < nCount; ++i) {
    std::shared_ptr<platform::KernelObject> object = lpHandles[i] == platform::kCurrentThreadPseudo
                                                         ? platform::CurrentThreadObject()
                                                         : platform::LookupHandle(lpHandles[i]);
    if (!object) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    objects.push_back(std::move(object));
  }
  DWORD which = 0;
  // Only looks and changes nothing: when waiting for all, no event is used up while another object
  // is still unsignaled. When waiting for any, the lowest signaled index is chosen.
  auto ready = [&] {
    if (bWaitAll) {
      for (auto& object : objects)
        if (!IsSignaled(object)) return false;
      return true;
    }
    for (DWORD i = 0; i < nCount; ++i) {
      if (IsSignaled(objects[i])) {
        which = i;
        return true;
      }
    }
    return false;
  };
  std::unique_lock<std::mutex> lock(platform::KernelMutex());
  platform::WaitOutcome outcome = platform::KernelWait(lock, ready, dwMilliseconds);
  if (outcome == platform::WaitOutcome::Terminated) {
    lock.unlock();
    platform::UnwindTerminatedThread();
  }
  // Polls and endless waits are not recorded. The kernel lock is still held, so RecordWait must
  // not take it.
  if (dwMilliseconds != INFINITE && dwMilliseconds != 0)
    platform::RecordWait(GetCurrentThreadId(), dwMilliseconds, outcome == platform::WaitOutcome::TimedOut);
  if (outcome == platform::WaitOutcome::TimedOut) return WAIT_TIMEOUT;
  if (bWaitAll) {
    for (auto& object : objects) Consume(object);
    return WAIT_OBJECT_0;
  }
  // Still under the lock that ready ran under, so no other waiter can take the event in between.
  // With objects 1 and 2 signaled, only 1 is consumed and WAIT_OBJECT_0 + 1 is returned.
  Consume(objects[which]);
  return WAIT_OBJECT_0 + which;
}

extern "C" PLATFORM_API DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  return WaitForMultipleObjects(1, &hHandle, FALSE, dwMilliseconds);
}
