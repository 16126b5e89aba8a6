// Calls into the port monitor below, through the record's copy of its table.
#pragma once

#include <string_view>

#include "common/printer_status.h"
#include "monitor/port_record.h"
#include "win/types.h"

namespace cardmonitor {

// One pfnWritePort call. False when the port monitor has no write entry.
BOOL WriteLowerOnce(PortRecord* record, const BYTE* bytes, DWORD length, DWORD* accepted);
// Writes until the port has taken every byte; *accepted counts what it took before a failure. A port that
// reports success but takes nothing is a failure, so a stuck port cannot hold the caller forever.
bool WriteLowerAll(PortRecord* record, const BYTE* bytes, DWORD length, DWORD* accepted);
bool WriteLowerAll(PortRecord* record, std::string_view bytes);
// One pfnReadPort call.
BOOL ReadLower(PortRecord* record, BYTE* buffer, DWORD size, DWORD* read);
// Device control through pfnGetPrinterDataFromPort with no value name and no input.
BOOL DeviceControl(PortRecord* record, DWORD controlCode, BYTE* output, DWORD outputSize, DWORD* returned);

// Port status: the status byte, with 0x100 added when the port could be asked. FILE ports are always ready.
inline constexpr WORD kStatusAsked = 0x100;
WORD ReadPortStatus(PortRecord* record);
inline bool StatusReady(WORD status) {
  return (status & kStatusAsked) != 0 && (status & card::kStatusReadyMask) == card::kStatusReady;
}
inline bool StatusErrorGone(WORD status) { return (status & card::kStatusErrorMask) == card::kStatusNoError; }

}  // namespace cardmonitor
