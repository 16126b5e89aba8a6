// Events and critical sections.
#include <mutex>
#include <new>

#include "kernel_objects.h"
#include "win/errors.h"
#include "win/last_error.h"
#include "win/sync.h"
#include "win/threads.h"

// The name is ignored, so two calls with the same name give two separate events.
extern "C" PLATFORM_API HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState,
                                                   LPCWSTR) {
  auto event = std::make_shared<platform::EventObject>();
  // A BOOL may hold any nonzero value for true, so it is compared with FALSE.
  event->manualReset = bManualReset != FALSE;
  event->signaled = bInitialState != FALSE;
  return platform::AddHandle(event);
}

namespace {

BOOL SetSignal(HANDLE hEvent, bool signaled) {
  auto event = platform::LookupAs<platform::EventObject>(hEvent, platform::ObjectKind::Event);
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    // Changed under the mutex of the waiting threads, so a waiter cannot test the flag, miss the
    // change and then sleep through the notification.
    std::lock_guard<std::mutex> lock(platform::KernelMutex());
    event->signaled = signaled;
  }
  // Only a set event can end a wait, so a reset wakes nobody.
  if (signaled) platform::KernelChanged().notify_all();
  return TRUE;
}

using RecursiveLock = std::recursive_mutex;
// The mutex is built inside the section's own bytes, so it must fit there in size and alignment.
static_assert(sizeof(RecursiveLock) <= sizeof(CRITICAL_SECTION::lock));
static_assert(alignof(RecursiveLock) <= 8);

constexpr DWORD kInitialized = 0x43534543;  // "CESC"

// Ignores what the memory held before, as fresh memory may hold anything. It must not run on a
// section in use, since it would overwrite a held mutex.
void Construct(LPCRITICAL_SECTION section) {
  new (section->lock) RecursiveLock();
  section->LockCount = -1;
  section->RecursionCount = 0;
  section->OwningThread = 0;
  // Set last, because LockOf takes this marker to mean that the mutex exists.
  section->initialized = kInitialized;
}

RecursiveLock& LockOf(LPCRITICAL_SECTION section) {
  // A section used without InitializeCriticalSection is set up on first use rather than crashing.
  if (__atomic_load_n(&section->initialized, __ATOMIC_ACQUIRE) != kInitialized) {
    static std::mutex setup;
    std::lock_guard<std::mutex> guard(setup);
    // Tested again under the setup mutex: another thread may have built the section while this one
    // waited.
    if (section->initialized != kInitialized) Construct(section);
  }
  return *std::launder(reinterpret_cast<RecursiveLock*>(section->lock));
}

}  // namespace

extern "C" PLATFORM_API BOOL WINAPI SetEvent(HANDLE hEvent) { return SetSignal(hEvent, true); }
extern "C" PLATFORM_API BOOL WINAPI ResetEvent(HANDLE hEvent) { return SetSignal(hEvent, false); }

extern "C" PLATFORM_API void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  Construct(lpCriticalSection);
}

extern "C" PLATFORM_API BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection,
                                                                          DWORD) {
  InitializeCriticalSection(lpCriticalSection);
  return TRUE;
}

extern "C" PLATFORM_API void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  LockOf(lpCriticalSection).lock();
  // Owner and count are written only with the lock held. Entering twice on one thread gives a
  // count of 2, and two leaves bring it back to 0.
  lpCriticalSection->OwningThread = GetCurrentThreadId();
  ++lpCriticalSection->RecursionCount;
}

extern "C" PLATFORM_API BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  if (!LockOf(lpCriticalSection).try_lock()) return FALSE;
  lpCriticalSection->OwningThread = GetCurrentThreadId();
  ++lpCriticalSection->RecursionCount;
  return TRUE;
}

extern "C" PLATFORM_API void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  // Updated before the unlock, since afterwards another thread may already be writing its own id
  // here. The caller must own the section.
  if (--lpCriticalSection->RecursionCount == 0) lpCriticalSection->OwningThread = 0;
  LockOf(lpCriticalSection).unlock();
}

extern "C" PLATFORM_API void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  if (lpCriticalSection->initialized != kInitialized) return;
  std::launder(reinterpret_cast<RecursiveLock*>(lpCriticalSection->lock))->~RecursiveLock();
  // Makes a second delete do nothing, and lets a later enter build the mutex anew.
  lpCriticalSection->initialized = 0;
}
