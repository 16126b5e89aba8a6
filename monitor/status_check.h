// The check of the printer after each command: a wait by the command's class, the port status, "\eE 2\r".
#pragma once

#include "monitor/port_record.h"
#include "win/types.h"

namespace cardmonitor {

// Milliseconds waited before the printer is asked, and whether the port status is asked first.
DWORD ClassWaitMs(DWORD commandClass);
bool ClassAsksPortStatus(DWORD commandClass);

// True when the printer is fine or its error was cleared; false when the job was given up or cancelled.
bool StatusCheck(PortRecord* record);

// Writes "\eE 2\r" and reads the answer: false when the request could not be written.
bool AskErrorStatus(PortRecord* record, BYTE* answer, DWORD size, DWORD* read);

}  // namespace cardmonitor
