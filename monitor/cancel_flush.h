// Completing the panel data a deleted job left open, so the printer can drop the card.
#pragma once

#include "monitor/port_record.h"
#include "win/types.h"

namespace cardmonitor {

inline constexpr DWORD kFillerBufferSize = 1024;

// Produces at most 1024 bytes of filler for the open block into buffer and advances the block counter; 0 once
// the block is complete.
DWORD ProduceFiller(PortRecord* record, BYTE* buffer);

// Runs under the monitor lock at job end, and at a job start whose port still holds what the last job left.
void CancelFlush(PortRecord* record);

// The printer waits inside a block or a command, or holds a card that has not left it: what a job that
// ended short leaves behind, which the next stream must not print into.
bool JobLeftOpen(const PortRecord* record);

}  // namespace cardmonitor
