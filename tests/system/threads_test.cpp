/*
 * Tests thread creation, suspension, exit codes, termination and the last error kept per thread.
 * For termination, a routine blocks for ever and reports through a shared Blocked record how far
 * it came; the test waits for its start, terminates it and then reads the flags. A thread's exit
 * code and flags are judged after a wait on its handle has shown that it ended.
 */
#include <atomic>

#include <gtest/gtest.h>

#include "fast_clock.h"
#include "win/clock.h"
#include "win/errors.h"
#include "win/last_error.h"
#include "win/sync.h"
#include "win/threads.h"

namespace {

struct Blocked {
  HANDLE event = nullptr;
  std::atomic<bool> started{false};
  std::atomic<bool> unwound{false};   // a destructor on its stack ran
  std::atomic<bool> passed{false};    // it got past the blocking call
};

// Sets the flag when its scope is left, by a return as well as by unwinding. The flag alone
// therefore does not prove a termination; passed has to be false too.
struct Marker {
  std::atomic<bool>& flag;
  ~Marker() { flag = true; }
};

DWORD WINAPI SleepForever(LPVOID parameter) {
  auto* state = static_cast<Blocked*>(parameter);
  Marker marker{state->unwound};
  // Set just before the blocking call, so a terminate request may arrive shortly before the thread
  // really blocks.
  state->started = true;
  Sleep(INFINITE);
  state->passed = true;
  return 1;
}

DWORD WINAPI WaitForever(LPVOID parameter) {
  auto* state = static_cast<Blocked*>(parameter);
  Marker marker{state->unwound};
  state->started = true;
  WaitForSingleObject(state->event, INFINITE);
  state->passed = true;
  return 1;
}

DWORD WINAPI ReturnSeven(LPVOID) { return 7; }

void WaitStarted(const Blocked& state) {
  while (!state.started) Sleep(0);
}

TEST(Threads, TheExitCodeIsTheRoutinesResult) {
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, ReturnSeven, nullptr, 0, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(GetThreadId(thread), id);
  ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 7u);
  EXPECT_TRUE(TerminateThread(thread, 99));  // too late: the code stays
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(code, 7u);
  CloseHandle(thread);
}

TEST(Threads, ASuspendedThreadRunsWhenResumed) {
  testsupport::FastClock clock(1000);
  HANDLE thread = CreateThread(nullptr, 0, ReturnSeven, nullptr, CREATE_SUSPENDED, nullptr);
  DWORD code = 0;
  // The suspended thread has not run its routine, so the wait times out and the exit code still
  // reads STILL_ACTIVE.
  EXPECT_EQ(WaitForSingleObject(thread, 100), WAIT_TIMEOUT);
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(code, STILL_ACTIVE);
  // ResumeThread returns the suspend count from before the call: 1 for a thread created suspended.
  EXPECT_EQ(ResumeThread(thread), 1u);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  CloseHandle(thread);
}

// 0: blocked in Sleep, 1: blocked in a wait.
class TerminateTest : public ::testing::TestWithParam<int> {};

TEST_P(TerminateTest, EndsABlockedThreadCleanlyWithTheGivenCode) {
  // Lives on the test's stack while the thread writes to it, so the thread must have ended before
  // this function returns.
  Blocked state;
  // Nothing signals this event, so termination is the one way out of the wait.
  state.event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread = CreateThread(nullptr, 0, GetParam() == 0 ? SleepForever : WaitForever, &state, 0, nullptr);
  WaitStarted(state);
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_TRUE(TerminateThread(thread, 0));
  ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(state.unwound);
  EXPECT_FALSE(state.passed);
  CloseHandle(thread);
  CloseHandle(state.event);
}

// The names follow the index, so they fit only while the values stay in the order 0, 1.
INSTANTIATE_TEST_SUITE_P(BlockedIn, TerminateTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.index == 0 ? "Sleep" : "Wait"; });

TEST(Threads, BadHandlesAreRefused) {
  DWORD code = 0;
  SetLastError(0);
  EXPECT_FALSE(GetExitCodeThread(reinterpret_cast<HANDLE>(0x12345), &code));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
  // A valid handle of the wrong kind must be refused just like one that names nothing.
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  EXPECT_FALSE(GetExitCodeThread(event, &code));  // not a thread
  CloseHandle(event);
}

TEST(Threads, TheLastErrorBelongsToEachThread) {
  SetLastError(123);
  HANDLE thread = CreateThread(
      nullptr, 0, [](LPVOID) -> DWORD {
        // Expected to be 0: a new thread starts with a clear last error and does not inherit the
        // creator's 123. The 456 set next must not reach the creator either.
        DWORD mine = GetLastError();
        SetLastError(456);
        return mine;
      },
      nullptr, 0, nullptr);
  WaitForSingleObject(thread, INFINITE);
  // Starts at 1, so the 0 expected below has to come from the thread's exit code.
  DWORD seen = 1;
  GetExitCodeThread(thread, &seen);
  EXPECT_EQ(seen, 0u);
  EXPECT_EQ(GetLastError(), 123u);
  CloseHandle(thread);
}

}  // namespace
