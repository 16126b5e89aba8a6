/*
 * Converts paths, names, error codes and text between the host's forms and the platform's. The
 * functions share no state and take no lock, so callers may use them while holding their own.
 */
#include "paths.h"

#include <cerrno>
#include <cstring>

#include "host/text.h"
#include "win/errors.h"

namespace platform {

// A null or empty path gives false and leaves `out` as it was.
bool PathToHost(LPCWSTR path, std::string& out) {
  if (!path || !*path) return false;
  out = host::Utf8(path);
  for (char& c : out)
    if (c == '\\') c = '/';
  return true;
}

std::string FoldCase(const std::string& text) {
  std::string folded = text;
  // Bytes of non-ASCII UTF-8 characters lie outside A to Z and stay unchanged, whatever the
  // locale.
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

DWORD ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOSPC: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EAGAIN: return ERROR_LOCK_VIOLATION;
    case EIO: return ERROR_GEN_FAILURE;
    // Unlisted codes become a general failure, never success.
    default: return ERROR_GEN_FAILURE;
  }
}

bool CopyOut(const std::u16string& text, LPWSTR buffer, std::size_t capacity) {
  // The extra 1 is the terminating zero: five characters need a capacity of 6.
  if (!buffer || text.size() + 1 > capacity) return false;
  std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  return true;
}

}  // namespace platform
