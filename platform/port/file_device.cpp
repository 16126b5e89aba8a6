#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "common/printer_status.h"
#include "host/port.h"
#include "platform/port/device.h"
#include "win/errors.h"

namespace port {
namespace {

DWORD OpenError(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case ENOENT:
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    default: return ERROR_CANTOPEN;
  }
}

// The regular file a job's output replaces: the path itself, or the file a link at it names. "" when the
// path is something else (a device, a pipe), which is written in place.
std::string ReplaceableFile(const std::string& path, mode_t* mode) {
  *mode = 0644;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? path : "";
  std::string target = path;
  if (S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr || ::stat(resolved, &st) != 0) return "";
    target = resolved;
  }
  if (!S_ISREG(st.st_mode)) return "";
  *mode = st.st_mode & 07777;
  return target;
}

// Every byte written lands in the file; it has nothing to say and is always ready. A job is written beside
// the file and moved over it when the job ends whole, so a failed job leaves the earlier output as it was.
class FileDevice : public Device {
 public:
  explicit FileDevice(std::string path) : path_(std::move(path)) {}
  ~FileDevice() override { End(); }

  bool Begin(bool job, DWORD* error) override {
    End();
    if (job) {
      const Aside aside = BeginAside(error);
      if (aside == Aside::Opened) return true;
      if (aside == Aside::Failed) return false;
    }
    // A request adds to the file; a job that cannot be written beside it starts the file afresh.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (job ? O_TRUNC : O_APPEND), 0644);
    if (fd_ < 0) {
      *error = OpenError(errno);
      return false;
    }
    return true;
  }

  void End() override { EndJob(false); }

  void EndJob(bool whole) override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (aside_.empty()) return;
    if (!whole || ::rename(aside_.c_str(), target_.c_str()) != 0) ::unlink(aside_.c_str());
    aside_.clear();
  }

  bool Write(const std::uint8_t* data, std::size_t size, const Timeouts&, std::size_t* taken, DWORD* error) override {
    *taken = 0;
    if (fd_ < 0) {
      *error = ERROR_NOT_READY;
      return false;
    }
    while (*taken < size) {
      ssize_t n = ::write(fd_, data + *taken, size - *taken);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (*taken > 0) return true;
        *error = errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
        return false;
      }
      *taken += static_cast<std::size_t>(n);
    }
    return true;
  }

  bool Read(std::uint8_t*, std::size_t, const Timeouts&, std::size_t* got, DWORD*) override {
    *got = 0;
    return true;
  }

  bool Status(std::uint8_t* status, DWORD*) override {
    *status = card::kStatusReady;  // a file takes every job
    return true;
  }

  bool SoftReset(DWORD*) override { return true; }

 private:
  enum class Aside { Opened, InPlace, Failed };

  // Opens the file in progress beside the output. InPlace when that is not possible here (a device or pipe
  // at the path, a folder the job may not create files in though it may write the file): the job then
  // writes the path itself.
  Aside BeginAside(DWORD* error) {
    mode_t mode;
    const std::string target = ReplaceableFile(path_, &mode);
    if (target.empty()) return Aside::InPlace;
    const std::string aside = host::FileInProgressPath(target);
    // Whatever an earlier job left there (a crash), or someone put there, is not written through.
    ::unlink(aside.c_str());
    const int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno == EACCES || errno == EPERM) return Aside::InPlace;
      *error = OpenError(errno);
      return Aside::Failed;
    }
    ::fchmod(fd, mode);  // the output keeps the modes it had, whatever the umask
    fd_ = fd;
    target_ = target;
    aside_ = aside;
    return Aside::Opened;
  }

  std::string path_;
  std::string target_;  // the file the job in progress replaces
  std::string aside_;   // the job in progress; "" when writing in place
  int fd_ = -1;
};

}  // namespace

std::unique_ptr<Device> MakeFileDevice(const std::string& path) { return std::make_unique<FileDevice>(path); }

}  // namespace port

namespace host {

std::string FileInProgressPath(const std::string& path) { return path + ".part"; }

}  // namespace host
