/*
 * Reads a file into a byte vector with a single ReadFile, once its size has passed the caller's
 * limit.
 */
#include "render/file_reader.h"

#include <memory>

#include "win/files.h"
#include "win/kernel_objects.h"

namespace render {
namespace {

struct FileCloser {
  void operator()(HANDLE h) const { CloseHandle(h); }
};

}  // namespace

bool ReadWholeFile(LPCWSTR path, std::size_t limit, std::vector<BYTE>* bytes) {
  bytes->clear();
  HANDLE handle =
      CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return false;
  // From here on each return closes the handle.
  std::unique_ptr<void, FileCloser> file(handle);
  DWORD high = 0;
  const DWORD size = GetFileSize(handle, &high);
  // A nonzero high word means 4 GiB or more, too large for the one DWORD-sized read.
  if (size == INVALID_FILE_SIZE || high != 0 || size > limit) return false;
  bytes->resize(size);
  DWORD read = 0;
  // An empty file skips the read and succeeds with no bytes.
  if (size > 0 && !ReadFile(handle, bytes->data(), size, &read, nullptr)) return false;
  // A file that shrank while being read is taken as what was read.
  bytes->resize(read);
  return true;
}

}  // namespace render
