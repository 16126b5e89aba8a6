// Link to a printer served on a Unix socket.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "socket_frames.h"
#include "virtual_printer/link.h"

namespace vprinter {
namespace {

// A Link whose calls each send one request frame and wait for its reply frame. It owns the
// descriptor it is given and closes it on destruction.
class SocketLink : public Link {
 public:
  explicit SocketLink(int fd) : fd_(fd) {}
  ~SocketLink() override { ::close(fd_); }

  bool Write(const std::uint8_t* data, std::size_t size, std::size_t* taken) override {
    *taken = 0;
    // One frame carries at most kFrameLimit bytes, so 1,500,000 bytes go out as a first chunk of
    // 1,048,576. The caller learns from *taken how far it got and must offer the rest again.
    const std::size_t chunk = size < kFrameLimit ? size : kFrameLimit;
    std::string reply;
    std::uint32_t count = 0;
    // A count above the chunk is refused, since a caller advancing by it would run past its own
    // data.
    if (!RoundTrip(kFrameWrite, std::string(reinterpret_cast<const char*>(data), chunk), &reply) ||
        !DecodeU32(reply, &count) || count > chunk) {
      return false;
    }
    *taken = count;
    return true;
  }

  bool Read(std::uint8_t* buffer, std::size_t capacity, std::size_t* got) override {
    *got = 0;
    std::string reply;
    const std::uint32_t ask = static_cast<std::uint32_t>(capacity < kFrameLimit ? capacity : kFrameLimit);
    // A reply longer than was asked for fails here, before the copy, because buffer has room for
    // only capacity bytes.
    if (!RoundTrip(kFrameRead, EncodeU32(ask), &reply) || reply.size() > ask) return false;
    std::memcpy(buffer, reply.data(), reply.size());
    *got = reply.size();
    return true;
  }

  bool Status(std::uint8_t* status) override {
    std::string reply;
    if (!RoundTrip(kFrameStatus, {}, &reply) || reply.size() != 1) return false;
    *status = static_cast<std::uint8_t>(reply[0]);
    return true;
  }

  bool SoftReset() override {
    std::string reply;
    return RoundTrip(kFrameReset, {}, &reply);
  }

  bool RoundTrip(std::uint8_t code, const std::string& payload, std::string* reply) {
    std::lock_guard<std::mutex> lock(mutex_);  // one exchange at a time on the connection
    std::uint8_t result = kReplyFailed;
    // False covers both a broken connection and a request the printer refused; in the second case
    // *reply already holds the text that came with the refusal.
    return SendFrame(fd_, code, payload) && ReceiveFrame(fd_, &result, reply) && result == kReplyOk;
  }

  int fd() const { return fd_; }

 private:
  int fd_;
  std::mutex mutex_;
};

std::unique_ptr<SocketLink> Connect(const std::string& socketPath, std::string* error) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) {
    if (error) *error = "socket path \"" + socketPath + "\" is empty or too long";
    return nullptr;
  }
  // The extra byte is the terminating NUL; it fits because the check above demands a size strictly
  // below that of sun_path.
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    if (error) *error = std::string("cannot create a socket: ") + std::strerror(errno);
    return nullptr;
  }
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (error) *error = "no virtual printer answers at " + socketPath + ": " + std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  // From here the link owns fd, so the failure return below closes it without a call of its own.
  auto link = std::make_unique<SocketLink>(fd);
  std::string reply;
  // Connecting only proves that something listens; the ping proves that it understands these
  // frames.
  if (!link->RoundTrip(kFrameControl, "ping", &reply) || reply != "pong") {
    if (error) *error = "the server at " + socketPath + " does not speak the virtual printer's framing";
    return nullptr;
  }
  return link;
}

}  // namespace

std::unique_ptr<Link> ConnectSocket(const std::string& socketPath, std::string* error) {
  return Connect(socketPath, error);
}

bool ControlAtSocket(const std::string& socketPath, const std::string& line, std::string* reply) {
  std::string error;
  const std::unique_ptr<SocketLink> link = Connect(socketPath, &error);
  if (!link) {
    *reply = error;
    return false;
  }
  // A refused line still comes back framed, with the reason as its text.
  std::uint8_t result = kReplyFailed;
  reply->clear();
  // RoundTrip would fold a refusal and a lost connection into one false. Here they must stay
  // apart, so that a refusal keeps the server's text and only a lost connection gets the message
  // below.
  if (!SendFrame(link->fd(), kFrameControl, line) || !ReceiveFrame(link->fd(), &result, reply)) {
    *reply = "the virtual printer at " + socketPath + " closed the connection";
    return false;
  }
  return result == kReplyOk;
}

}  // namespace vprinter
