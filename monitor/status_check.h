// The check of the printer after each command: a wait by the command's class, the port status, "\eE 2\r".
#pragma once

#include "monitor/port_record.h"
#include "win/types.h"

namespace cardmonitor {

// True when the printer is fine or its error was cleared; false when the job was given up or cancelled.
bool StatusCheck(PortRecord* record);

}  // namespace cardmonitor
