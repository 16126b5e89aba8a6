// The job data entry points: WritePort paces the stream, ReadPort passes through.
#pragma once

#include "monitor/port_record.h"
#include "win/types.h"

namespace cardmonitor {

inline constexpr DWORD kWriteHoldMs = 1000;

BOOL WritePortData(PortRecord* record, const BYTE* buffer, DWORD length, DWORD* taken);
BOOL ReadPortData(PortRecord* record, BYTE* buffer, DWORD length, DWORD* read);

}  // namespace cardmonitor
