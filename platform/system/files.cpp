// Files with UTF-16 paths over POSIX descriptors. Sharing modes are accepted and not enforced. New files are
// readable by their owner only until an access entry opens them to others (SetNamedSecurityInfoW).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "kernel_objects.h"
#include "paths.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/last_error.h"

namespace {

// Counts only when an open creates the file; an existing file keeps its mode.
constexpr mode_t kNewFileMode = 0600;

// Owns the descriptor and closes it when the last reference goes. Each call holds a reference of
// its own while it works, so closing the handle on another thread does not pull the descriptor
// from under a running read. The two flags keep the access that was asked for, which can be
// narrower than what the descriptor allows.
struct FileObject : platform::KernelObject {
  FileObject() : KernelObject(platform::ObjectKind::File) {}
  ~FileObject() override {
    if (fd >= 0) ::close(fd);
  }
  int fd = -1;
  bool canRead = false;
  bool canWrite = false;
};

// An empty result stands for a handle that gives no file object; callers report it as
// ERROR_INVALID_HANDLE.
std::shared_ptr<FileObject> FileOf(HANDLE handle) {
  return platform::LookupAs<FileObject>(handle, platform::ObjectKind::File);
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

bool PathArgument(LPCWSTR path, std::string& hostPath) {
  if (platform::PathToHost(path, hostPath)) return true;
  SetLastError(ERROR_PATH_NOT_FOUND);
  return false;
}

}  // namespace

extern "C" PLATFORM_API HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD,
                                                  LPSECURITY_ATTRIBUTES, DWORD dwCreationDisposition, DWORD,
                                                  HANDLE) {
  std::string path;
  if (!PathArgument(lpFileName, path)) return INVALID_HANDLE_VALUE;
  bool read = (dwDesiredAccess & (GENERIC_READ | GENERIC_ALL | 0x0001u)) != 0;
  bool write = (dwDesiredAccess & (GENERIC_WRITE | GENERIC_ALL | 0x0002u | 0x0004u)) != 0;
  // A request for neither access, such as 0, still opens the file read-only, but both flags stay
  // false, so ReadFile and WriteFile refuse the handle while size and type queries work.
  int flags = O_CLOEXEC | (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY);
  // Looked up before the open, since afterwards a file just created cannot be told from an old
  // one.
  bool existed = ::access(path.c_str(), F_OK) == 0;
  switch (dwCreationDisposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING:
      if (!write) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      flags |= O_TRUNC;
      break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
  }
  // Reached by CREATE_ALWAYS without write access. POSIX leaves truncation through a read-only
  // descriptor undefined, so the file is opened for both; canWrite stays false and WriteFile still
  // refuses.
  if ((flags & O_TRUNC) && !write) flags = (flags & ~(O_RDONLY | O_WRONLY | O_RDWR)) | O_RDWR;
  int fd;
  // Opening a FIFO waits for its other end here, never on Windows: opened without waiting, then blocking as usual.
  do {
    fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY, kNewFileMode);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (fd < 0) {
    DWORD error = errno == EEXIST ? ERROR_FILE_EXISTS : platform::ErrorFromErrno(errno);
    // With O_CREAT a missing file would have been created, so ENOENT here means that a folder on
    // the way is missing.
    if (errno == ENOENT && (flags & O_CREAT)) error = ERROR_PATH_NOT_FOUND;
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  struct stat st {};
  // POSIX lets a directory be opened for reading, so it has to be turned away after the open.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  auto file = std::make_shared<FileObject>();
  file->fd = fd;
  file->canRead = read;
  file->canWrite = write;
  bool reportsExisting = dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS;
  // Set on success too: this is how a caller learns whether CREATE_ALWAYS or OPEN_ALWAYS met an
  // existing file.
  SetLastError(reportsExisting && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return platform::AddHandle(file);
}

extern "C" PLATFORM_API BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                                             LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
  std::shared_ptr<FileObject> file = FileOf(hFile);
  if (!file) return Fail(ERROR_INVALID_HANDLE);
  if (lpOverlapped || (!lpBuffer && nNumberOfBytesToRead)) return Fail(ERROR_INVALID_PARAMETER);
  if (!file->canRead) return Fail(ERROR_ACCESS_DENIED);
  ssize_t n;
  do {
    n = ::read(file->fd, lpBuffer, nNumberOfBytesToRead);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return Fail(platform::ErrorFromErrno(errno));
  // One read may bring fewer bytes than asked for, from a pipe for instance. The end of the file
  // is a success with a count of 0.
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = static_cast<DWORD>(n);
  return TRUE;
}

extern "C" PLATFORM_API BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                                              LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
  std::shared_ptr<FileObject> file = FileOf(hFile);
  if (!file) return Fail(ERROR_INVALID_HANDLE);
  if (lpOverlapped || (!lpBuffer && nNumberOfBytesToWrite)) return Fail(ERROR_INVALID_PARAMETER);
  if (!file->canWrite) return Fail(ERROR_ACCESS_DENIED);
  const char* bytes = static_cast<const char*>(lpBuffer);
  DWORD done = 0;
  // write may take only part of the data, so the rest is offered again. If 4096 of 10000 bytes go
  // out and the next call fails, the result is FALSE with a count of 4096. A request for zero
  // bytes skips the loop and succeeds.
  while (done < nNumberOfBytesToWrite) {
    ssize_t n = ::write(file->fd, bytes + done, nNumberOfBytesToWrite - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = done;
      return Fail(platform::ErrorFromErrno(errno));
    }
    done += static_cast<DWORD>(n);
  }
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = done;
  return TRUE;
}

extern "C" PLATFORM_API DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  std::shared_ptr<FileObject> file = FileOf(hFile);
  struct stat st {};
  if (!file || ::fstat(file->fd, &st) != 0) {
    SetLastError(file ? platform::ErrorFromErrno(errno) : ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  auto size = static_cast<std::uint64_t>(st.st_size);
  // A size of 0x100000005 gives 1 here and 5 as the result; without the pointer the high part is
  // lost.
  if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
  SetLastError(ERROR_SUCCESS);  // a size whose low part is 0xFFFFFFFF is told apart this way
  return static_cast<DWORD>(size);
}

extern "C" PLATFORM_API DWORD WINAPI GetFileType(HANDLE hFile) {
  std::shared_ptr<FileObject> file = FileOf(hFile);
  struct stat st {};
  if (!file || ::fstat(file->fd, &st) != 0) {
    SetLastError(file ? platform::ErrorFromErrno(errno) : ERROR_INVALID_HANDLE);
    return FILE_TYPE_UNKNOWN;
  }
  // Cleared so that FILE_TYPE_UNKNOWN for an odd kind of file can be told from a failed call.
  SetLastError(ERROR_SUCCESS);
  if (S_ISREG(st.st_mode)) return FILE_TYPE_DISK;
  if (S_ISCHR(st.st_mode)) return FILE_TYPE_CHAR;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return FILE_TYPE_PIPE;
  return FILE_TYPE_UNKNOWN;
}

extern "C" PLATFORM_API DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                                                    DWORD dwMoveMethod) {
  std::shared_ptr<FileObject> file = FileOf(hFile);
  if (!file) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_SET_FILE_POINTER;
  }
  int whence = dwMoveMethod == FILE_BEGIN ? SEEK_SET : dwMoveMethod == FILE_CURRENT ? SEEK_CUR
               : dwMoveMethod == FILE_END ? SEEK_END : -1;
  if (whence < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // The low half is made unsigned before it is joined, or its sign bits would overwrite the high
  // half. High -1 with low -10 joins 0xFFFFFFFF and 0xFFFFFFF6 into -10. Without a high half the
  // distance is a signed 32-bit number, so -10 alone also moves back.
  std::int64_t distance = lpDistanceToMoveHigh
                              ? static_cast<std::int64_t>((static_cast<std::uint64_t>(*lpDistanceToMoveHigh) << 32) |
                                                          static_cast<DWORD>(lDistanceToMove))
                              : lDistanceToMove;
  off_t position = ::lseek(file->fd, distance, whence);
  if (position < 0) {
    // The move method has been checked by now, so EINVAL is taken as a target before the start of
    // the file.
    SetLastError(errno == EINVAL ? ERROR_NEGATIVE_SEEK : platform::ErrorFromErrno(errno));
    return INVALID_SET_FILE_POINTER;
  }
  if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = static_cast<LONG>(static_cast<std::uint64_t>(position) >> 32);
  // A valid position may have 0xFFFFFFFF as its low half, the same as the failure value; the
  // cleared error tells them apart.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(position);
}

extern "C" PLATFORM_API BOOL WINAPI FlushFileBuffers(HANDLE hFile) {
  std::shared_ptr<FileObject> file = FileOf(hFile);
  if (!file) return Fail(ERROR_INVALID_HANDLE);
  return ::fsync(file->fd) == 0 ? TRUE : Fail(platform::ErrorFromErrno(errno));
}

extern "C" PLATFORM_API BOOL WINAPI DeleteFileW(LPCWSTR lpFileName) {
  std::string path;
  if (!PathArgument(lpFileName, path)) return FALSE;
  struct stat st {};
  // lstat does not follow links, so a link to a directory passes this check and only the link is
  // removed.
  if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  return ::unlink(path.c_str()) == 0 ? TRUE : Fail(platform::ErrorFromErrno(errno));
}

extern "C" PLATFORM_API BOOL WINAPI MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags) {
  std::string from, to;
  if (!PathArgument(lpExistingFileName, from)) return FALSE;
  if (!platform::PathToHost(lpNewFileName, to)) return Fail(ERROR_INVALID_PARAMETER);
  if (::access(from.c_str(), F_OK) != 0) return Fail(platform::ErrorFromErrno(errno));
  // rename silently replaces an existing file, so without the flag the target has to be checked
  // first.
  if (!(dwFlags & MOVEFILE_REPLACE_EXISTING) && ::access(to.c_str(), F_OK) == 0) return Fail(ERROR_ALREADY_EXISTS);
  // rename does not cross file systems; such a move fails and nothing is copied.
  return std::rename(from.c_str(), to.c_str()) == 0 ? TRUE : Fail(platform::ErrorFromErrno(errno));
}

extern "C" PLATFORM_API BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES) {
  std::string path;
  if (!PathArgument(lpPathName, path)) return FALSE;
  if (::mkdir(path.c_str(), 0755) == 0) return TRUE;
  // Only the last folder is made, so ENOENT means that its parent is missing.
  return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : platform::ErrorFromErrno(errno));
}

extern "C" PLATFORM_API DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName) {
  std::string path;
  if (!PathArgument(lpFileName, path)) return INVALID_FILE_ATTRIBUTES;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    SetLastError(platform::ErrorFromErrno(errno));
    return INVALID_FILE_ATTRIBUTES;
  }
  if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  // Goes by the owner's write bit alone, not by whether this process may write.
  return (st.st_mode & S_IWUSR) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

extern "C" PLATFORM_API std::FILE* _wfopen(const WCHAR* filename, const WCHAR* mode) {
  std::string path;
  if (!platform::PathToHost(filename, path) || !mode) {
    errno = EINVAL;
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Parsed here so that new files get the same access as with CreateFileW.
  int flags = 0;
  const char* base = nullptr;
  bool plus = false, exclusive = false;
  for (const WCHAR* m = mode + 1; *m; ++m) {
    if (*m == u'+') plus = true;
    if (*m == u'x') exclusive = true;
  }
  // Other letters, such as b, have no effect: "rb+" opens like "r+". base leaves out the x because
  // exclusivity matters only to the open below; "wx" adds O_EXCL there and hands "w" to fdopen.
  switch (mode[0]) {
    case u'r': flags = plus ? O_RDWR : O_RDONLY; base = plus ? "r+" : "r"; break;
    case u'w': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; base = plus ? "w+" : "w"; break;
    case u'a': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; base = plus ? "a+" : "a"; break;
    default: errno = EINVAL; SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
  if (exclusive) flags |= O_EXCL;
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, kNewFileMode);
  if (fd < 0) {
    SetLastError(platform::ErrorFromErrno(errno));
    return nullptr;
  }
  std::FILE* stream = ::fdopen(fd, base);
  if (!stream) {
    // A failed fdopen leaves the descriptor to be closed here, and close may overwrite errno, so
    // the cause is kept first. On success the stream owns the descriptor.
    int error = errno;
    ::close(fd);
    errno = error;
    SetLastError(platform::ErrorFromErrno(error));
  }
  return stream;
}
