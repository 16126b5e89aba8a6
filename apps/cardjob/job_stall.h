// When a job that shows no movement is stuck at its port: still for a while on the platform clock and on
// the real one.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "win/types.h"

namespace cardprint {

// What one look at a job shows. Any difference from the last look is movement.
struct JobLook {
  std::string activity;  // its status as told
  DWORD pagesPrinted = 0;
  std::uint64_t bytesPrinted = 0;
  long cardsOut = -1;        // cards out of a virtual printer so far; -1 none
  bool portRefuses = false;  // the job shows an error: its port refuses it, or takes nothing of it, offer after offer
  bool boxOpen = false;      // a printer error is being supervised: the job waits for a person, not stuck
  bool operator==(const JobLook&) const = default;
};

struct StallLimits {
  double platformMs = 120000;
  // Real time matters while the port works on the job: a printer busy on the processor, or one in another process
  // on a clock of its own, keeps the real time it needs when the platform clock runs faster.
  std::chrono::milliseconds real{5000};
  // While the port refuses the job, each refusal is answered at once and asked again after a pause on the
  // platform clock, so the real time follows that clock's speed, down to this.
  std::chrono::milliseconds refusedRealFloor{50};
};

class StallWatch {
 public:
  using Clock = std::chrono::steady_clock;
  // clockScale: how many times as fast as real time the platform clock runs (infinite: instant).
  StallWatch(const JobLook& first, double platformMs, Clock::time_point real, double clockScale,
             StallLimits limits = {});
  // True once the job has shown the same look for long enough on both clocks.
  bool Stuck(const JobLook& look, double platformMs, Clock::time_point real);
  // The real time a still job must stay still with this look.
  Clock::duration RealStill(const JobLook& look) const;

 private:
  JobLook last_;
  double changedAt_;
  Clock::time_point changedReal_;
  double scale_;
  StallLimits limits_;
};

}  // namespace cardprint
