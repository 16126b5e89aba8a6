/*
 * Checks the platform clock at instant and scaled speeds by comparing the logs and platform time
 * with real time from the steady clock. FastClock objects set the scale and empty the logs at the
 * start of a test, which is why exact totals and log sizes can be expected.
 */
#include <chrono>

#include <gtest/gtest.h>

#include "fast_clock.h"
#include "host/clock.h"
#include "win/clock.h"
#include "win/sync.h"
#include "win/threads.h"

namespace {

using Real = std::chrono::steady_clock;

double RealMs(Real::time_point since) {
  return std::chrono::duration<double, std::milli>(Real::now() - since).count();
}

TEST(Clock, AnInstantSleepIsRecordedExactlyAndTakesNoRealTime) {
  testsupport::FastClock clock;
  DWORD before = GetTickCount();
  double platformBefore = host::PlatformTimeMs();
  auto start = Real::now();
  Sleep(3500);
  // The bound is loose enough for a busy machine yet far below the 3500 ms asked for.
  EXPECT_LT(RealMs(start), 50.0);
  EXPECT_EQ(host::SleptMs(GetCurrentThreadId()), 3500u);
  ASSERT_EQ(host::SleepLog().size(), 1u);
  EXPECT_EQ(host::SleepLog()[0].threadId, GetCurrentThreadId());
  EXPECT_EQ(host::SleepLog()[0].milliseconds, 3500u);
  EXPECT_EQ(host::PlatformTimeMs() - platformBefore, 3500.0);
  EXPECT_EQ(GetTickCount() - before, 3500u);
}

TEST(Clock, AScaledSleepTakesItsShareOfRealTime) {
  testsupport::FastClock clock(1000);
  double platformBefore = host::PlatformTimeMs();
  auto start = Real::now();
  Sleep(3500);
  double real = RealMs(start);
  // At factor 1000, 3500 platform milliseconds take 3.5 real ones; the lower bound leaves a little
  // room for rounding.
  EXPECT_GE(real, 3.0);
  EXPECT_LT(real, 500.0);
  EXPECT_GE(host::PlatformTimeMs() - platformBefore, 3500.0);
  EXPECT_EQ(host::SleptMs(GetCurrentThreadId()), 3500u);
}

TEST(Clock, WaitTimeOutsRunOnThePlatformClockAndAreLogged) {
  testsupport::FastClock clock;
  // An auto-reset event, initially unset: the first wait must time out, and the later one succeeds
  // only because of SetEvent.
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  auto start = Real::now();
  EXPECT_EQ(WaitForSingleObject(event, 10000), WAIT_TIMEOUT);
  EXPECT_LT(RealMs(start), 50.0);
  SetEvent(event);
  EXPECT_EQ(WaitForSingleObject(event, 1000), WAIT_OBJECT_0);
  std::vector<host::WaitRecord> waits = host::WaitLog();
  ASSERT_EQ(waits.size(), 2u);
  EXPECT_EQ(waits[0].milliseconds, 10000u);
  EXPECT_TRUE(waits[0].timedOut);
  EXPECT_FALSE(waits[1].timedOut);
  EXPECT_EQ(host::SleptMs(GetCurrentThreadId()), 0u);  // waits are not sleeps
  CloseHandle(event);
}

TEST(Clock, EachThreadHasItsOwnTotal) {
  testsupport::FastClock clock;
  DWORD id = 0;
  HANDLE thread = CreateThread(
      nullptr, 0, [](LPVOID) -> DWORD {
        Sleep(30);
        Sleep(70);
        return 0;
      },
      nullptr, 0, &id);
  // The thread must have ended before its total is read; its two sleeps add up to 30 + 70 = 100.
  ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  CloseHandle(thread);
  Sleep(5);
  EXPECT_EQ(host::SleptMs(id), 100u);
  EXPECT_EQ(host::SleptMs(GetCurrentThreadId()), 5u);
  host::ClearSleepLog();
  // Clearing the log also resets the totals of threads that have already ended.
  EXPECT_EQ(host::SleptMs(id), 0u);
  EXPECT_TRUE(host::SleepLog().empty());
}

TEST(Clock, OnlyPositiveFactorsAreTaken) {
  testsupport::FastClock clock(10);
  EXPECT_FALSE(host::SetClockScale(0));
  EXPECT_FALSE(host::SetClockScale(-5));
  // The refused values leave the factor at 10 as it was.
  EXPECT_EQ(host::ClockScale(), 10.0);
}

}  // namespace
