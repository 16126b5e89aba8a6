// New printer firmware sent by a "download:" request: "\eDC ", the size, the file, a check byte, CR.
#pragma once

#include <string>

#include "monitor/port_record.h"
#include "win/types.h"
#include "common/wide_string.h"

namespace cardmonitor {

inline constexpr DWORD kFirmwareResetWaitMs = 10000;

// True when the whole file was written; the printer then updates its memory and resets.
bool DownloadFirmware(const card::WideString& path, PortRecord* record);

}  // namespace cardmonitor
