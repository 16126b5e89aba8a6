// Supervision of a printer error: a message on its own thread while the port is watched.
#pragma once

#include "monitor/port_record.h"
#include "win/types.h"

namespace cardmonitor {

// Exit code of the message thread once its box was closed (or could not be shown).
inline constexpr DWORD kMessageClosedExitCode = 2;
// Exit code given to a message thread that is ended because the error cleared.
inline constexpr DWORD kMessageRemovedExitCode = 0;

DWORD PollPeriodMs(const PortRecord* record);

// True when the error has gone; false when the job was cancelled or the port could not be asked.
bool Supervise(PortRecord* record);

}  // namespace cardmonitor
