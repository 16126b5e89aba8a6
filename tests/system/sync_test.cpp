/*
 * Exercises events, critical sections and interlocked operations through their Win32 calls, with
 * each test making its own objects. Waits with a timeout of 0 read an event's state without
 * blocking; extra threads are started where a signal or a lock has to be seen from another thread.
 */
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fast_clock.h"
#include "win/clock.h"
#include "win/sync.h"
#include "win/threads.h"

namespace {

TEST(Events, AnAutoResetEventWakesOneWaitAndCountsADoubleSignalOnce) {
  testsupport::FastClock clock;
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  SetEvent(event);
  SetEvent(event);
  // The second SetEvent found the event already set and added nothing. This wait succeeds and
  // resets the event, so the next one times out.
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  CloseHandle(event);
}

TEST(Events, AManualResetEventStaysSignalledUntilReset) {
  HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  ResetEvent(event);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  CloseHandle(event);
}

TEST(Events, ASignalFromAnotherThreadEndsTheWait) {
  testsupport::FastClock clock(1000);
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE thread = CreateThread(
      nullptr, 0, [](LPVOID e) -> DWORD {
        Sleep(500);
        SetEvent(static_cast<HANDLE>(e));
        return 0;
      },
      event, 0, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 60000), WAIT_OBJECT_0);
  // The thread may still be inside SetEvent when the first wait returns, so it has to end before
  // the event is closed.
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  CloseHandle(event);
}

TEST(Events, WaitForManyObjectsAnyOrAll) {
  HANDLE a = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE b = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  HANDLE both[] = {a, b};
  // Only b, at index 1, is signalled, so waiting for either returns WAIT_OBJECT_0 + 1, while
  // waiting for both times out until a is set too.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_TIMEOUT);
  SetEvent(a);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForMultipleObjects(0, both, TRUE, 0), WAIT_FAILED);
  CloseHandle(a);
  CloseHandle(b);
}

TEST(CriticalSections, AreRecursiveAndExcludeOtherThreads) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EnterCriticalSection(&section);  // the same thread again
  // Starts as true, so the false seen below can only come from the other thread's refused attempt.
  std::atomic<bool> entered{true};
  std::thread other([&] { entered = TryEnterCriticalSection(&section) != FALSE; });
  other.join();
  EXPECT_FALSE(entered);
  // Two enters need two leaves; with one missing, the threads started below would block for good.
  LeaveCriticalSection(&section);
  LeaveCriticalSection(&section);

  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        EnterCriticalSection(&section);
        // Reading and writing are separate steps, so without exclusion two threads could read the
        // same number and lose an increment. Four threads of 10000 passes must give 40000.
        long seen = counter;
        counter = seen + 1;
        LeaveCriticalSection(&section);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(counter, 40000);
  DeleteCriticalSection(&section);
}

TEST(Interlocked, ExchangeReturnsTheOldValue) {
  LONG volatile busy = 0;
  EXPECT_EQ(InterlockedExchange(&busy, 1), 0);
  EXPECT_EQ(InterlockedExchange(&busy, 0), 1);
  EXPECT_EQ(busy, 0);
  // The value is 0 and matches the comparand, so 5 is stored and the old 0 returned.
  // InterlockedIncrement returns the new value instead, hence 6.
  EXPECT_EQ(InterlockedCompareExchange(&busy, 5, 0), 0);
  EXPECT_EQ(InterlockedIncrement(&busy), 6);
}

}  // namespace
