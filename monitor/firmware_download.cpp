#include "monitor/firmware_download.h"

#include <string_view>

#include "common/printer_commands.h"
#include "monitor/client_file.h"
#include "monitor/file_transfer.h"
#include "monitor/port_io.h"
#include "monitor/request_messages.h"
#include "win/clock.h"
#include "win/files.h"
#include "win/last_error.h"
#include "common/wide_string.h"

namespace cardmonitor {
namespace {

constexpr std::string_view kDownloadCommand = "\x1b" "DC ";

// Every byte offered again until the port has taken it: a byte lost here would corrupt the firmware the
// printer writes into its memory.
bool WriteFirmwareBytes(PortRecord* record, const BYTE* bytes, DWORD length) {
  DWORD written = 0;
  if (WriteLowerAll(record, bytes, length, &written)) return true;
  ShowTransferMessage(kMessageWritingPrinter);
  return false;
}

}  // namespace

bool DownloadFirmware(const card::WideString& path, PortRecord* record) {
  FileHold file(OpenFileAsClient(record, path));
  if (!file.Open()) {
    ShowTransferMessage(kMessageErrorOpeningFile);
    return false;
  }
  DWORD high = 0;
  SetLastError(0);
  DWORD size = GetFileSize(file.file, &high);
  // The size travels as four bytes: a file it cannot describe is not sent.
  if ((size == INVALID_FILE_SIZE && GetLastError() != 0) || high != 0) {
    ShowTransferMessage(kMessageFirmwareSize);
    return false;
  }

  if (!WriteFirmwareBytes(record, reinterpret_cast<const BYTE*>(kDownloadCommand.data()),
                          static_cast<DWORD>(kDownloadCommand.size()))) {
    return false;
  }
  for (int shift = 24; shift >= 0; shift -= 8) {
    BYTE sizeByte = static_cast<BYTE>(size >> shift);
    if (!WriteFirmwareBytes(record, &sizeByte, 1)) return false;
  }

  BYTE check = 0;
  const bool sent = SendFileInChunks(file.file, [record, &check](const BYTE* bytes, DWORD length) {
    for (DWORD i = 0; i < length; ++i) check ^= bytes[i];
    return WriteFirmwareBytes(record, bytes, length);
  });
  if (!sent) return false;
  file.Close();

  const BYTE trailer[2] = {check, static_cast<BYTE>(card::kCr)};
  if (!WriteFirmwareBytes(record, &trailer[0], 1) || !WriteFirmwareBytes(record, &trailer[1], 1)) return false;
  Sleep(kFirmwareResetWaitMs);
  return true;
}

}  // namespace cardmonitor
