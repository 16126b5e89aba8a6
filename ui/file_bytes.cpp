/*
 * Reads the leading bytes of a file into a string, chunk by chunk, until the limit, the end of the
 * file or a failed read.
 */
#include "ui/file_bytes.h"

#include <algorithm>

#include "win/files.h"
#include "win/kernel_objects.h"
#include "common/wide_string.h"

namespace cardprops {

bool ReadFileBytes(const card::WideString& path, std::size_t limit, std::string* bytes) {
  bytes->clear();
  if (path.empty()) return false;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char chunk[4096];
  DWORD read = 0;
  while (bytes->size() < limit) {
    // The last request shrinks to what remains: a limit of 5000 asks for 4096 bytes, then 904.
    DWORD want = static_cast<DWORD>(std::min<std::size_t>(sizeof(chunk), limit - bytes->size()));
    if (!ReadFile(file, chunk, want, &read, nullptr) || read == 0) break;
    bytes->append(chunk, read);
  }
  CloseHandle(file);
  return true;
}

}  // namespace cardprops
