// Job start and job end at the port.
#pragma once

#include "monitor/port_record.h"
#include "win/types.h"

namespace cardmonitor {

// A special job carries commands or a file from the printer tools; its document name begins with "VELDRIX".
bool IsSpecialJob(DWORD level, const BYTE* docInfo);

BOOL StartJob(PortRecord* record, WCHAR* printerName, DWORD jobId, DWORD level, BYTE* docInfo);
BOOL EndJob(PortRecord* record);

}  // namespace cardmonitor
