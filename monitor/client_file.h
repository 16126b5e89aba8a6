// The file named by a file request, opened with the rights of the client that sent the request.
#pragma once

#include <string>

#include "monitor/port_record.h"
#include "win/types.h"
#include "common/wide_string.h"

namespace cardmonitor {

// The path of a file request: the text after the first ':' of the value name (empty without one).
card::WideString RequestPath(const WCHAR* valueName);

// Opens an existing file for reading, shared for reading. The request runs as the spooler, which may read
// files its client may not, so the open is made while impersonating the client; INVALID_HANDLE_VALUE with the
// last error set when the file cannot be opened or the client's rights cannot be taken on.
HANDLE OpenFileAsClient(PortRecord* record, const card::WideString& path);

// Closes the file when the function that opened it returns.
struct FileHold {
  HANDLE file;
  explicit FileHold(HANDLE h) : file(h) {}
  ~FileHold();
  FileHold(const FileHold&) = delete;
  FileHold& operator=(const FileHold&) = delete;
  bool Open() const;
  void Close();
};

}  // namespace cardmonitor
