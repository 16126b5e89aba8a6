// Holds only the monitor's string table (added by the build).
#include "win/types.h"

CARD_EXPORT int MonitorStringsModule() { return 1; }
