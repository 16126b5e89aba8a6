/*
 * Copies a file opened with the client's rights to the port chunk by chunk, without looking at its
 * contents, and stops at the first failure.
 */
#include "monitor/file_transfer.h"

#include <cstdio>
#include <cstring>

#include "monitor/client_file.h"
#include "monitor/port_io.h"
#include "monitor/request_messages.h"
#include "win/files.h"
#include "win/last_error.h"
#include "common/wide_string.h"

namespace cardmonitor {

namespace {

// "%s\n%s Error : %ld" of a message, a path and a system error number.
card::WideString TextWithPathAndError(UINT textId, const card::WideString& path, DWORD error, const WCHAR* between) {
  card::WideString text = LoadMonitorString(textId);
  text += between;
  text += path;
  text += WSTR(" Error : ");
  char number[24];
  std::snprintf(number, sizeof number, "%ld", static_cast<long>(error));
  text.append(number, number + std::strlen(number));
  return text;
}

}  // namespace

bool SendRawFile(const card::WideString& path, PortRecord* record) {
  FileHold file(OpenFileAsClient(record, path));
  if (!file.Open()) {
    // OpenFileAsClient sets the last error after it has reverted, so the number shown is that of
    // the failed open.
    ShowTransferText(TextWithPathAndError(kMessageOpeningFile, path, GetLastError(), WSTR("\n")));
    return false;
  }
  // An empty file counts as sent, since the first read gets no bytes.
  return SendFileInChunks(file.file, [record](const BYTE* bytes, DWORD length) {
    DWORD written = 0;
    if (WriteLowerAll(record, bytes, length, &written)) return true;
    // SendFileInChunks reports only read failures, so a failed write must be shown here.
    ShowTransferMessage(kMessageWritingPrinter);
    return false;
  });
}

}  // namespace cardmonitor
