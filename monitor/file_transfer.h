// A file of printer data sent unchanged by a "PrintFile:" request.
#pragma once

#include <string>

#include "monitor/port_record.h"
#include "win/types.h"
#include "common/wide_string.h"

namespace cardmonitor {

inline constexpr DWORD kTransferChunk = 4096;

// TRUE when the whole file was written to the port.
BOOL SendRawFile(const card::WideString& path, PortRecord* record);

// "%s\n%s Error : %ld" of a message, a path and a system error number.
card::WideString TextWithPathAndError(UINT textId, const card::WideString& path, DWORD error, const WCHAR* between);

}  // namespace cardmonitor
