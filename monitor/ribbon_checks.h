// The ribbon questions of the job start and the low-ribbon alert.
#pragma once

#include <string_view>

#include "monitor/port_record.h"
#include "win/types.h"

namespace cardmonitor {

// Ribbon codes without a remaining count (no remaining question, no "\e!FF 0\r" at a cancel).
bool IsUncountedRibbon(long code);

// Asks "\e!RIBBON\r" and "\eV\r", writes the ribbon information file and tells of a missing ribbon.
// True when the ribbon has a remaining count to check.
bool RibbonCheck(PortRecord* record);
// Asks "\e!RIBLEN\r"; false when the job must not start. At 20, 10 and 5 the low-ribbon alert appears.
bool RemainingRibbonCheck(PortRecord* record);
bool IsLowRibbonAlertCount(long remaining);

// The number formed by the leading decimal digits (0 when there are none).
long LeadingNumber(std::string_view text);

// Start parameter: the address of the record's lowRibbonAlert field.
DWORD WINAPI LowRibbonAlertThread(LPVOID parameter);
// Ends the alert if it still shows (its message disappears) and empties the field.
void EndLowRibbonAlert(PortRecord* record);

}  // namespace cardmonitor
