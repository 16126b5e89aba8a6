#include "monitor/client_file.h"

#include "win/errors.h"
#include "win/files.h"
#include "win/kernel_objects.h"
#include "win/last_error.h"
#include "win/spooler.h"
#include "common/wide_string.h"

namespace cardmonitor {

card::WideString RequestPath(const WCHAR* valueName) {
  if (valueName == nullptr) return {};
  card::WideStringView name(valueName);
  std::size_t colon = name.find(static_cast<WCHAR>(':'));
  if (colon == card::WideStringView::npos) return {};
  return card::WideString(name.substr(colon + 1));
}

HANDLE OpenFileAsClient(PortRecord* record, const card::WideString& path) {
  // Without a saved token the thread never left the client's identity (a job owned the port), so it already
  // opens with the client's rights.
  bool impersonated = false;
  if (record->clientToken != nullptr) {
    HANDLE token = record->clientToken;
    record->clientToken = nullptr;  // given back by the impersonation, whatever its outcome
    if (!ImpersonatePrinterClient(token)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    impersonated = true;
  }
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD error = GetLastError();
  if (impersonated) record->clientToken = RevertToPrinterSelf();
  SetLastError(file == INVALID_HANDLE_VALUE ? (error != 0 ? error : ERROR_FILE_NOT_FOUND) : 0);
  return file;
}

FileHold::~FileHold() { Close(); }

bool FileHold::Open() const { return file != nullptr && file != INVALID_HANDLE_VALUE; }

void FileHold::Close() {
  if (Open()) CloseHandle(file);
  file = INVALID_HANDLE_VALUE;
}

}  // namespace cardmonitor
