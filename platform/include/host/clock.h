// The platform clock behind Sleep, wait time-outs and GetTickCount.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "win/types.h"

namespace host {

// Platform time runs `factor` times as fast as real time (1 = real time, the default).
// kInstantClock: sleeps and time-outs return at once and move platform time on by what they asked for. It suits
// tests with one waiting thread; tests where threads wait on each other use a finite factor such as 1000.
inline constexpr double kInstantClock = std::numeric_limits<double>::infinity();
// Returns false (and changes nothing) for a factor that is not positive.
PLATFORM_API bool SetClockScale(double factor);
PLATFORM_API double ClockScale();

// Platform milliseconds since the process started (fractional while the clock runs scaled).
PLATFORM_API double PlatformTimeMs();

struct SleepRecord {
  DWORD threadId;
  DWORD milliseconds;
};
struct WaitRecord {
  DWORD threadId;
  DWORD milliseconds;  // the time-out asked for; INFINITE waits are not recorded
  bool timedOut;
};
// Every Sleep in order (the latest 65536 are kept), and the waits with a time-out.
PLATFORM_API std::vector<SleepRecord> SleepLog();
PLATFORM_API std::vector<WaitRecord> WaitLog();
// Sum of the Sleep calls of one thread since the last ClearSleepLog (Sleep(INFINITE) is logged, not summed).
PLATFORM_API std::uint64_t SleptMs(DWORD threadId);
PLATFORM_API void ClearSleepLog();

}  // namespace host
