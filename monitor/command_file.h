// A text file of printer commands, one per line, sent by a "sendcmds:" request.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_file_lines.h"
#include "monitor/port_record.h"
#include "win/types.h"
#include "common/wide_string.h"

namespace cardmonitor {

// Sends every line with SendConfirmedCommand; TRUE when every line was sent and confirmed.
BOOL SendCommandFile(const card::WideString& path, PortRecord* record);

}  // namespace cardmonitor
