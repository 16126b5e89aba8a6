/*
 * Reads a file of printer commands whole into memory, splits it and sends the commands one at a
 * time, each confirmed before the next goes out. Opening, sizing, allocation, reading and
 * splitting all come before the first write, so a file that fails at one of them sends nothing to
 * the printer and the user is shown a message.
 */
#include "monitor/command_file.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "common/printer_commands.h"
#include "monitor/client_file.h"
#include "monitor/confirmed_command.h"
#include "monitor/request_messages.h"
#include "win/files.h"
#include "win/last_error.h"
#include "common/wide_string.h"

namespace cardmonitor {
namespace {

// Reads the whole file: false when a read fails or the file ends before its size.
bool ReadWhole(HANDLE file, BYTE* buffer, DWORD size) {
  DWORD total = 0;
  while (total < size) {
    DWORD got = 0;
    if (!ReadFile(file, buffer + total, size - total, &got, nullptr) || got == 0) return false;
    total += got;
  }
  return true;
}

void ShowLineTooLong(const card::WideString& path, std::size_t line) {
  card::WideString text = LoadMonitorString(kMessageCommandLineTooLong);
  char number[24];
  std::snprintf(number, sizeof number, "%zu", line);
  std::size_t at = text.find(WSTR("%d"));
  if (at != card::WideString::npos) text.replace(at, 2, card::WideString(number, number + std::strlen(number)));
  text += WSTR("\n");
  text += path;
  ShowTransferText(text);
}

}  // namespace

BOOL SendCommandFile(const card::WideString& path, PortRecord* record) {
  FileHold file(OpenFileAsClient(record, path));
  DWORD high = 0;
  DWORD size = INVALID_FILE_SIZE;
  if (file.Open()) {
    // INVALID_FILE_SIZE can also be the low half of a real size, so the last error is cleared
    // first and only a nonzero one afterwards means failure.
    SetLastError(0);
    size = GetFileSize(file.file, &high);
  }
  if (!file.Open() || (size == INVALID_FILE_SIZE && GetLastError() != 0) || high != 0) {
    ShowTransferMessage(kMessageOpeningFile);
    return FALSE;
  }
  std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[size != 0 ? size : 1]);
  if (!buffer) {
    ShowTransferMessage(kMessageAllocatingMemory);
    return FALSE;
  }
  // For an empty file this succeeds without a single read.
  if (!ReadWhole(file.file, buffer.get(), size)) {
    ShowTransferMessage(kMessageReadingFile, kTransferForegroundBox);
    return FALSE;
  }
  file.Close();

  std::vector<std::string> commands;
  std::size_t tooLong = 0;
  if (!card::SplitCommandFile(std::string_view(reinterpret_cast<const char*>(buffer.get()), size), &commands, &tooLong)) {
    ShowLineTooLong(path, tooLong);
    return FALSE;
  }
  // The strings own their bytes, so the file's buffer can go before the exchange with the printer.
  buffer.reset();
  for (const std::string& command : commands) {
    // The first failure ends the request; commands already sent are not taken back.
    if (!SendConfirmedCommand(record, reinterpret_cast<const BYTE*>(command.data()),
                              static_cast<DWORD>(command.size()))) {
      return FALSE;
    }
  }
  return TRUE;
}

}  // namespace cardmonitor
