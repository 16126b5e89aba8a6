// One command of a request sent to the printer and confirmed by its answer to the error-status request.
#pragma once

#include "monitor/port_record.h"
#include "win/types.h"

namespace cardmonitor {

// Writes the command, then "\eE 2\r", and reads the answer. A printer error is supervised as in a job; FALSE
// when the command could not be sent, the answer could not be read or the user cancelled at the error.
bool SendConfirmedCommand(PortRecord* record, const BYTE* command, DWORD length);

inline constexpr DWORD kConfirmationSize = 128;
inline constexpr int kConfirmationReads = 4;

}  // namespace cardmonitor
