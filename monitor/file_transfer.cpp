#include "monitor/file_transfer.h"

#include <cstdio>
#include <cstring>

#include "monitor/client_file.h"
#include "monitor/port_io.h"
#include "monitor/request_messages.h"
#include "win/files.h"
#include "win/last_error.h"

namespace cardmonitor {

std::u16string TextWithPathAndError(UINT textId, const std::u16string& path, DWORD error, const char16_t* between) {
  std::u16string text = LoadMonitorString(textId);
  text += between;
  text += path;
  text += WSTR(" Error : ");
  char number[24];
  std::snprintf(number, sizeof number, "%ld", static_cast<long>(error));
  text.append(number, number + std::strlen(number));
  return text;
}

BOOL SendRawFile(const std::u16string& path, PortRecord* record) {
  FileHold file(OpenFileAsClient(record, path));
  if (!file.Open()) {
    ShowTransferText(TextWithPathAndError(kMessageOpeningFile, path, GetLastError(), WSTR("\n")));
    return FALSE;
  }
  return SendFileInChunks(file.file, [record](const BYTE* bytes, DWORD length) {
    DWORD written = 0;
    if (WriteLowerAll(record, bytes, length, &written)) return true;
    ShowTransferMessage(kMessageWritingPrinter);
    return false;
  });
}

}  // namespace cardmonitor
