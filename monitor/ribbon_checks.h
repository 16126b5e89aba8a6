// The ribbon questions of the job start and the low-ribbon alert.
#pragma once

#include <string_view>

#include "monitor/port_record.h"
#include "win/types.h"

namespace cardmonitor {

// Asks "\e!RIBBON\r" and "\eV\r", writes the ribbon information file and tells of a missing ribbon.
// True when the ribbon has a remaining count to check.
bool RibbonCheck(PortRecord* record);
// Asks "\e!RIBLEN\r"; false when the job must not start. At 20, 10 and 5 the low-ribbon alert appears.
bool RemainingRibbonCheck(PortRecord* record);

// Ends the alert if it still shows (its message disappears) and empties the field.
void EndLowRibbonAlert(PortRecord* record);

}  // namespace cardmonitor
