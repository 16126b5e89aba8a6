// What the waits need from the platform clock.
#pragma once

#include <chrono>

#include "win/types.h"

namespace platform {

bool ClockIsInstant();
// Real time that a platform duration takes at the current scale.
std::chrono::steady_clock::duration RealDuration(DWORD platformMs);
// Instant clock only: moves platform time on by what a sleep or time-out asked for.
void AdvanceInstantClock(DWORD platformMs);
void RecordSleep(DWORD threadId, DWORD platformMs);
// Instant clock only: logs a finite sleep and moves platform time on by it, under one lock; false (nothing
// done) when the clock runs in real time.
bool SleepIfInstant(DWORD threadId, DWORD platformMs);
void RecordWait(DWORD threadId, DWORD platformMs, bool timedOut);

}  // namespace platform
