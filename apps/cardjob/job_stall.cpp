/*
 * Calls a job stuck when its look has stayed the same past a limit on both the platform clock and
 * the real one; Stuck remembers the last look and when it began.
 */
#include "job_stall.h"

#include <algorithm>
#include <cmath>

namespace cardprint {

StallWatch::StallWatch(const JobLook& first, double platformMs, Clock::time_point real, double clockScale,
                       StallLimits limits)
    : last_(first), changedAt_(platformMs), changedReal_(real), scale_(clockScale), limits_(limits) {}

StallWatch::Clock::duration StallWatch::RealStill(const JobLook& look) const {
  if (!look.portRefuses || !(scale_ > 1)) return limits_.real;
  const Clock::duration floor = limits_.refusedRealFloor;
  if (std::isinf(scale_)) return floor;
  // With the default limits and a refusing port, scale 10 needs 5000 / 10 = 500 ms, while scale
  // 1000 gives 5 ms and is raised to 50.
  const auto scaled = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double, std::milli>(static_cast<double>(limits_.real.count()) / scale_));
  return std::max(floor, scaled);
}

bool StallWatch::Stuck(const JobLook& look, double platformMs, Clock::time_point real) {
  if (look != last_ || look.boxOpen) {
    last_ = look;
    changedAt_ = platformMs;
    changedReal_ = real;
    return false;
  }
  return platformMs - changedAt_ > limits_.platformMs && real - changedReal_ > RealStill(look);
}

}  // namespace cardprint
