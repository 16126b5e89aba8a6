// Runs the platform clock faster for one test (instant by default) and starts with empty sleep and wait logs.
#pragma once

#include "host/clock.h"

namespace testsupport {

class FastClock {
 public:
  explicit FastClock(double factor = host::kInstantClock) : previous_(host::ClockScale()) {
    host::SetClockScale(factor);
    host::ClearSleepLog();
  }
  ~FastClock() { host::SetClockScale(previous_); }
  FastClock(const FastClock&) = delete;
  FastClock& operator=(const FastClock&) = delete;

 private:
  double previous_;
};

}  // namespace testsupport
