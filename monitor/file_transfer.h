// A file of printer data sent unchanged by a "PrintFile:" request.
#pragma once

#include <string>

#include "monitor/port_record.h"
#include "win/types.h"

namespace cardmonitor {

inline constexpr DWORD kTransferChunk = 4096;

// TRUE when the whole file was written to the port.
BOOL SendRawFile(const std::u16string& path, PortRecord* record);

// "%s\n%s Error : %ld" of a message, a path and a system error number.
std::u16string TextWithPathAndError(UINT textId, const std::u16string& path, DWORD error, const char16_t* between);

}  // namespace cardmonitor
