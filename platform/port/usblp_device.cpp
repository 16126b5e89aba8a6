/*
 * Drives a printer through its usblp device node, turning errno values into Windows error codes.
 * Begin opens the node and End closes it; in between, Write and Read each wait with poll and then
 * make one transfer. Status and SoftReset also work outside a session: they open the node
 * themselves and close it again, but leave a node that was already open alone.
 */
#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/port/device.h"
#include "win/errors.h"

namespace port {
namespace {

// The usblp driver's own soft reset request.
constexpr unsigned long kUsblpSoftReset = _IOC(_IOC_NONE, 'P', 7, 0);

// Never returns 0: an errno value not listed becomes ERROR_GEN_FAILURE.
DWORD DeviceError(int err) {
  switch (err) {
    case ENOENT:
    case ENODEV:
    case ENXIO: return ERROR_DEVICE_NOT_CONNECTED;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case EBUSY: return ERROR_BUSY;
    default: return ERROR_GEN_FAILURE;
  }
}

// /dev/usb/lpN of the Linux usblp driver. Reads and writes wait with poll, so a printer that stops
// answering gives a time-out instead of a thread stuck for good.
class UsblpDevice : public Device {
 public:
  explicit UsblpDevice(std::string path) : path_(std::move(path)) {}
  ~UsblpDevice() override { End(); }

  // A second Begin keeps the open node. O_NONBLOCK makes read and write return at once, so WaitFor
  // alone decides how long a call may wait.
  bool Begin(bool, DWORD* error) override {
    if (fd_ >= 0) return true;
    fd_ = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
      *error = DeviceError(errno);
      return false;
    }
    return true;
  }

  // May be called repeatedly: fd_ goes back to -1, so the destructor does not close a descriptor
  // twice.
  void End() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  // *taken may be less than size on success; the caller has to send the rest.
  bool Write(const std::uint8_t* data, std::size_t size, const Timeouts& t, std::size_t* taken, DWORD* error) override {
    *taken = 0;
    if (fd_ < 0) {
      *error = ERROR_NOT_READY;
      return false;
    }
    if (size == 0) return true;
    if (!WaitFor(POLLOUT, t.writeMs, error)) return false;
    for (;;) {
      ssize_t n = ::write(fd_, data, size);
      if (n < 0 && errno == EINTR) continue;
      // poll said ready but the driver took nothing, which is reported like a wait that ran out.
      if (n < 0 && errno == EAGAIN) {
        *error = ERROR_TIMEOUT;
        return false;
      }
      if (n <= 0) {
        *error = n == 0 ? ERROR_WRITE_FAULT : DeviceError(errno);
        return false;
      }
      *taken = static_cast<std::size_t>(n);
      return true;
    }
  }

  bool Read(std::uint8_t* buffer, std::size_t size, const Timeouts& t, std::size_t* got, DWORD* error) override {
    *got = 0;
    if (fd_ < 0) {
      *error = ERROR_NOT_READY;
      return false;
    }
    if (size == 0) return true;
    // A read that waited its whole time-out is abandoned, as an interrupted read: the caller may ask again.
    if (!WaitFor(POLLIN, t.readMs, error)) {
      if (*error == ERROR_TIMEOUT) *error = ERROR_OPERATION_ABORTED;
      return false;
    }
    for (;;) {
      ssize_t n = ::read(fd_, buffer, size);
      if (n < 0 && errno == EINTR) continue;
      // Ready, yet nothing to fetch: a successful read of 0 bytes, not an error.
      if (n < 0 && errno == EAGAIN) return true;
      if (n < 0) {
        *error = DeviceError(errno);
        return false;
      }
      *got = static_cast<std::size_t>(n);
      return true;
    }
  }

  bool Status(std::uint8_t* status, DWORD* error) override {
    const bool opened = fd_ < 0;
    if (opened && !Begin(false, error)) return false;
    int value = 0;
    const bool ok = ::ioctl(fd_, LPGETSTATUS, &value) == 0;
    // errno is read before End, whose close could change it. ENOTTY and EINVAL say that the node
    // does not know this request, so they get their own code.
    if (!ok) *error = errno == ENOTTY || errno == EINVAL ? ERROR_NOT_SUPPORTED : DeviceError(errno);
    if (opened) End();
    if (ok) *status = static_cast<std::uint8_t>(value & 0xFF);
    return ok;
  }

  bool SoftReset(DWORD* error) override {
    // Remembers whether this call opened the node, so that a running session is not closed under
    // its owner.
    const bool opened = fd_ < 0;
    if (opened && !Begin(false, error)) return false;
    const bool ok = ::ioctl(fd_, kUsblpSoftReset) == 0;
    if (!ok) *error = errno == ENOTTY || errno == EINVAL ? ERROR_NOT_SUPPORTED : DeviceError(errno);
    if (opened) End();
    return ok;
  }

 private:
  bool WaitFor(short events, DWORD platformMs, DWORD* error) {
    pollfd p{fd_, events, 0};
    for (;;) {
      int n = ::poll(&p, 1, RealWaitMs(platformMs));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        *error = DeviceError(errno);
        return false;
      }
      if (n == 0) {
        *error = ERROR_TIMEOUT;
        return false;
      }
      // A hang-up counts as a lost device only when the awaited event is absent. With POLLIN and
      // POLLHUP together the wait succeeds, so the last bytes can still be read.
      if ((p.revents & (POLLERR | POLLHUP | POLLNVAL)) && !(p.revents & events)) {
        *error = ERROR_DEVICE_NOT_CONNECTED;
        return false;
      }
      return true;
    }
  }

  std::string path_;
  // -1 while the node is closed.
  int fd_ = -1;
};

}  // namespace

std::unique_ptr<Device> MakeUsblpDevice(const std::string& path) { return std::make_unique<UsblpDevice>(path); }

}  // namespace port
