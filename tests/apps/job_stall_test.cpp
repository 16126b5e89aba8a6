#include "job_stall.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace cardprint {
namespace {

using namespace std::chrono_literals;
using Clock = StallWatch::Clock;

constexpr double kInstant = std::numeric_limits<double>::infinity();

JobLook Refused() {
  JobLook look;
  look.activity = "printer error";
  look.portRefuses = true;
  return look;
}

JobLook Printing(long cardsOut = 0) {
  JobLook look;
  look.activity = "printing";
  look.bytesPrinted = 4096;
  look.cardsOut = cardsOut;
  return look;
}

// How long a still job must stay still in real time: refusals follow the platform clock's speed, a port at
// work keeps the real time a printer needs; at real-time speed both are what they always were.
TEST(StallWatch, RealTimeToStayStillFollowsTheClockOnlyWhileThePortRefuses) {
  const struct {
    double scale;
    bool refused;
    Clock::duration real;
  } cases[] = {
      {1, true, 5s},        {1, false, 5s},         {0.5, true, 5s},       {10, true, 500ms},
      {200, true, 50ms},    {1000, true, 50ms},     {kInstant, true, 50ms}, {200, false, 5s},
      {1000, false, 5s},    {kInstant, false, 5s},
  };
  for (const auto& c : cases) {
    const StallWatch watch(JobLook{}, 0, Clock::time_point{}, c.scale);
    EXPECT_EQ(watch.RealStill(c.refused ? Refused() : Printing()), c.real) << c.scale << " " << c.refused;
  }
}

// A port that cannot be opened, looked at every 150 platform ms on a clock 1000 times as fast: given up
// once 120 platform seconds have passed, in a fraction of a real second.
TEST(StallWatch, PortThatKeepsRefusingIsStuckAfterBothClocksAgree) {
  const Clock::time_point start{};
  StallWatch watch(Refused(), 0, start, 1000);
  double platform = 0;
  Clock::duration real{};
  while (!watch.Stuck(Refused(), platform, start + real) && platform < 1e6) {
    platform += 150;
    real += 150us;
  }
  EXPECT_GT(platform, 120000);
  EXPECT_LT(platform, 120000 + 150 + 1);
  EXPECT_LT(real, 200ms);

  // The platform clock alone is not enough, nor the real one alone.
  StallWatch early(Refused(), 0, start, 1000);
  EXPECT_FALSE(early.Stuck(Refused(), 500000, start + 40ms));
  StallWatch real5(Refused(), 0, start, 1000);
  EXPECT_FALSE(real5.Stuck(Refused(), 100000, start + 10s));
  EXPECT_TRUE(real5.Stuck(Refused(), 120001, start + 10s));
}

// Spooling ends long before the printer does: bytes and pages stay put while cards keep coming out, one
// every 30 platform seconds, 150 of them, on a clock 1000 times as fast. Never stuck; once the cards stop,
// stuck when both clocks agree, the real one after the time a working port keeps.
TEST(StallWatch, CardsComingOutKeepAJobMovingAndTheirEndStartsTheWait) {
  const Clock::time_point start{};
  StallWatch watch(Printing(0), 0, start, 1000);
  double platform = 0;
  Clock::duration real{};
  for (long card = 0; card <= 150; ++card) {
    for (int look = 0; look < 200; ++look) {  // 200 looks of 150 platform ms each: 30 platform seconds
      platform += 150;
      real += 150us;
      ASSERT_FALSE(watch.Stuck(Printing(card), platform, start + real)) << card;
    }
  }
  const double stoppedAt = platform;
  const Clock::duration stoppedReal = real;
  EXPECT_FALSE(watch.Stuck(Printing(150), stoppedAt + 130000, start + stoppedReal + 4s));
  EXPECT_TRUE(watch.Stuck(Printing(150), stoppedAt + 130000, start + stoppedReal + 5100ms));
}

// Any change is movement and starts both clocks again; a box open (a person asked) is never a stall.
TEST(StallWatch, AnyChangeOrAnOpenBoxStartsTheWaitAgain) {
  const Clock::time_point start{};
  JobLook moved = Refused();
  moved.bytesPrinted = 1;
  JobLook recovered = Refused();
  recovered.portRefuses = false;
  JobLook boxed = Refused();
  boxed.boxOpen = true;
  for (const JobLook& change : {moved, recovered, boxed}) {
    StallWatch watch(Refused(), 0, start, 1000);
    EXPECT_FALSE(watch.Stuck(change, 100000, start + 10s));
    EXPECT_FALSE(watch.Stuck(change.boxOpen ? change : Refused(), 200000, start + 20s));
  }
  StallWatch box(boxed, 0, start, 1);
  EXPECT_FALSE(box.Stuck(boxed, 1e9, start + 1000s));
}

}  // namespace
}  // namespace cardprint
