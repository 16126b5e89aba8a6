// The job stream parser: one command or one stretch of panel data passed to the port per call.
#pragma once

#include "monitor/port_record.h"
#include "win/types.h"

namespace cardmonitor {

// One parser step over bytes[0..length). *taken counts the bytes taken: sent, dropped as stray, or kept in
// the carry. After a failed port write the parser state is as it was before the call (for the bytes the port
// did take, as if only they had been offered), and writeHold is set. A command the port took in part counts
// as taken; its rest is kept in the record and sent by the next call before anything else.
void ParserStep(PortRecord* record, const BYTE* bytes, DWORD length, DWORD* taken);

// Sends the rest of a command the port took in part, and its status check once all of it is there; false
// when the port failed again (the rest stays kept). The job end calls it for a stream that ended so.
bool SendCommandRest(PortRecord* record);

}  // namespace cardmonitor
