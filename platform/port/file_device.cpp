#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "common/printer_status.h"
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

// Every byte written lands in the file; it has nothing to say and is always ready.
class FileDevice : public Device {
 public:
  explicit FileDevice(std::string path) : path_(std::move(path)) {}
  ~FileDevice() override { End(); }

  bool Begin(bool job, DWORD* error) override {
    End();
    // A job starts the file afresh, as printing to a file does; a request adds to it.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (job ? O_TRUNC : O_APPEND);
    fd_ = ::open(path_.c_str(), flags, 0644);
    if (fd_ < 0) {
      *error = OpenError(errno);
      return false;
    }
    return true;
  }

  void End() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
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
  std::string path_;
  int fd_ = -1;
};

}  // namespace

std::unique_ptr<Device> MakeFileDevice(const std::string& path) { return std::make_unique<FileDevice>(path); }

}  // namespace port
