/*
 * Serves one VirtualPrinter to several clients over a Unix socket. Listen has to succeed before
 * Run, which accepts connections until Stop writes to the stop pipe. An accepted client gets an
 * entry in clients_ and a thread in Serve, which turns request frames into printer calls and
 * answers them one by one. The accept loop and the client threads share the entries' done flags
 * under mutex_. On its way out Run shuts down the open connections, joins their threads and
 * removes the socket.
 */
#include "virtual_printer/server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "socket_frames.h"
#include "virtual_printer/control.h"

namespace vprinter {
namespace {

// Only processes of the user who runs the printer may drive it.
bool PeerIsOwner(int fd) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  // The kernel supplies this uid, not the peer. The match is exact, so even root is turned away
  // unless the server runs as root too.
  return credentials.uid == ::geteuid();
}

}  // namespace

SocketServer::SocketServer(std::shared_ptr<VirtualPrinter> printer) : printer_(std::move(printer)) {
  // Non-blocking, so Stop cannot hang on a full pipe. If creation fails, the -1 makes Listen
  // refuse, since Run could not be stopped.
  if (::pipe2(stopPipe_, O_CLOEXEC | O_NONBLOCK) != 0) stopPipe_[0] = stopPipe_[1] = -1;
}

SocketServer::~SocketServer() {
  Stop();
  for (Client& client : clients_) {
    if (client.thread.joinable()) client.thread.join();
  }
  // Run leaves listener_ at -1, so this applies to a server that listened but never ran.
  if (listener_ >= 0) {
    ::close(listener_);
    ::unlink(path_.c_str());
  }
  if (stopPipe_[0] >= 0) ::close(stopPipe_[0]);
  if (stopPipe_[1] >= 0) ::close(stopPipe_[1]);
}

bool SocketServer::Listen(const std::string& socketPath, std::string* error) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) {
    *error = "socket path \"" + socketPath + "\" is empty or longer than " +
             std::to_string(sizeof address.sun_path - 1) + " bytes";
    return false;
  }
  if (stopPipe_[0] < 0) {
    *error = "cannot create the stop pipe";
    return false;
  }
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  struct stat existing {};
  // lstat does not follow links, so a symbolic link at this path is refused rather than replaced.
  if (::lstat(socketPath.c_str(), &existing) == 0) {
    if (!S_ISSOCK(existing.st_mode)) {
      *error = socketPath + " exists and is not a socket";
      return false;
    }
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The file alone does not tell whether its server still lives; a connection that succeeds
    // does.
    const bool answered = probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (probe >= 0) ::close(probe);
    if (answered) {
      *error = "a server already answers at " + socketPath;
      return false;
    }
    ::unlink(socketPath.c_str());  // left behind by a server that is gone
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = std::string("cannot create a socket: ") + std::strerror(errno);
    return false;
  }
  const mode_t oldMask = ::umask(0177);  // the socket is born owner-only
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  // Saved at once because the umask call comes before the message that needs it.
  const int bindErrno = errno;
  ::umask(oldMask);
  if (!bound || ::listen(fd, 16) != 0) {
    *error = "cannot listen at " + socketPath + ": " + std::strerror(bound ? errno : bindErrno);
    ::close(fd);
    return false;
  }
  listener_ = fd;
  path_ = socketPath;
  return true;
}

void SocketServer::Stop() {
  if (stopPipe_[1] >= 0) {
    const char byte = 1;
    // Run does not read this byte back, so the pipe stays readable and a Stop that comes before
    // Run still ends it.
    [[maybe_unused]] const ssize_t written = ::write(stopPipe_[1], &byte, 1);
  }
}

void SocketServer::Run() {
  if (listener_ < 0) return;
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    const int ready = ::poll(fds, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (fds[1].revents & POLLIN)) break;
    if (!(fds[0].revents & POLLIN)) continue;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    if (!PeerIsOwner(client)) {
      ::close(client);
      continue;
    }
    // Finished clients are joined first, so their places are free again before the limit is
    // applied.
    if (ReapFinished() >= kMaxClients) {
      ::close(client);
      continue;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    Client& added = clients_.emplace_back(client);
    // Serve keeps this pointer for the life of the thread; it stays valid because list entries do
    // not move when others come or go.
    added.thread = std::thread(&SocketServer::Serve, this, &added);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Client& client : clients_) {
      // Shutting down wakes a thread blocked in recv and ends its loop. Entries that are done are
      // skipped: their descriptor is closed and its number may already belong to something else.
      if (!client.done) ::shutdown(client.fd, SHUT_RDWR);
    }
  }
  // The lock is released by now because Serve takes it before it ends; joining while holding it
  // would deadlock.
  for (Client& client : clients_) {
    if (client.thread.joinable()) client.thread.join();
  }
  clients_.clear();
  ::close(listener_);
  listener_ = -1;
  ::unlink(path_.c_str());
}

std::size_t SocketServer::ReapFinished() {
  std::list<Client> finished;
  std::size_t serving = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = clients_.begin(); it != clients_.end();) {
      // Taken before the splice, which moves the entry into the other list and would lead the loop
      // there.
      auto next = std::next(it);
      if (it->done) {
        finished.splice(finished.end(), clients_, it);
      } else {
        ++serving;
      }
      it = next;
    }
  }
  for (Client& client : finished) client.thread.join();
  return serving;
}

void SocketServer::Serve(Client* self) {
  const int client = self->fd;
  std::uint8_t code = 0;
  std::string payload;
  while (ReceiveFrame(client, &code, &payload)) {
    bool ok = false;
    std::string reply;
    switch (code) {
      case kFrameWrite: {
        std::size_t taken = 0;
        ok = printer_->Write(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size(), &taken);
        reply = EncodeU32(static_cast<std::uint32_t>(taken));
        break;
      }
      case kFrameRead: {
        std::uint32_t capacity = 0;
        if (!DecodeU32(payload, &capacity)) break;
        // Capped so that the answer fits in one frame, whatever capacity was asked for.
        reply.assign(std::min<std::size_t>(capacity, kFrameLimit), '\0');
        std::size_t got = 0;
        ok = printer_->Read(reinterpret_cast<std::uint8_t*>(reply.data()), reply.size(), &got);
        reply.resize(got);
        break;
      }
      case kFrameStatus: {
        std::uint8_t status = 0;
        ok = printer_->Status(&status);
        if (ok) reply.assign(1, static_cast<char>(status));
        break;
      }
      case kFrameReset:
        ok = printer_->SoftReset();
        break;
      case kFrameControl:
        reply = RunControl(*printer_, payload, &ok);
        break;
      default:
        reply = "unknown frame";
        break;
    }
    if (!SendFrame(client, ok ? kReplyOk : kReplyFailed, reply)) break;
  }
  // Closing and setting done under one lock keeps Run from shutting down a descriptor that has
  // just been closed.
  std::lock_guard<std::mutex> lock(mutex_);
  ::close(client);
  self->done = true;
}

}  // namespace vprinter
