// A file of printer data sent unchanged by a "PrintFile:" request.
#pragma once

#include <string>

#include "monitor/port_record.h"
#include "monitor/request_messages.h"
#include "win/files.h"
#include "win/types.h"
#include "common/wide_string.h"

namespace cardmonitor {

inline constexpr DWORD kTransferChunk = 4096;

// Reads an open file to its end, handing each chunk to `send`. False when the file cannot be read (the
// user is told) or when `send` refuses a chunk (it tells the user itself).
template <class Send>
bool SendFileInChunks(HANDLE file, Send send) {
  BYTE chunk[kTransferChunk];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
      ShowTransferMessage(kMessageReadingFile, kTransferForegroundBox);
      return false;
    }
    if (got == 0) return true;
    if (!send(static_cast<const BYTE*>(chunk), got)) return false;
  }
}

// True when the whole file was written to the port.
bool SendRawFile(const card::WideString& path, PortRecord* record);

}  // namespace cardmonitor
