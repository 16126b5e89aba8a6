/*
 * Moves whole frames over a stream socket, which may split or join what is sent. SendFrame puts
 * header and payload in one buffer and loops until all of it is out. ReceiveFrame reads the five
 * header bytes, checks the length, then reads exactly that many more.
 */
#include "socket_frames.h"

#include <sys/socket.h>

#include <cerrno>

namespace vprinter {
namespace {

bool SendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // With MSG_NOSIGNAL a closed peer gives an error return here instead of a SIGPIPE, which by
    // default ends the process.
    const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

bool ReceiveAll(int fd, char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t got = ::recv(fd, data, size, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    data += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

std::string EncodeU32(std::uint32_t value) {
  std::string bytes(4, '\0');
  // Lowest byte first: 258 becomes 02 01 00 00.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

bool DecodeU32(const std::string& payload, std::uint32_t* value) {
  if (payload.size() != 4) return false;
  *value = 0;
  for (int i = 0; i < 4; ++i) *value |= static_cast<std::uint32_t>(static_cast<unsigned char>(payload[i])) << (8 * i);
  return true;
}

bool SendFrame(int fd, std::uint8_t code, const std::string& payload) {
  if (payload.size() > kFrameLimit) return false;
  std::string frame(1, static_cast<char>(code));
  frame += EncodeU32(static_cast<std::uint32_t>(payload.size()));
  frame += payload;
  return SendAll(fd, frame.data(), frame.size());
}

bool ReceiveFrame(int fd, std::uint8_t* code, std::string* payload) {
  char head[5];
  if (!ReceiveAll(fd, head, sizeof head)) return false;
  std::uint32_t length = 0;
  // Checked before the payload is sized, so a header cannot demand more than 1 MiB.
  if (!DecodeU32(std::string(head + 1, 4), &length) || length > kFrameLimit) return false;
  *code = static_cast<std::uint8_t>(head[0]);
  payload->assign(length, '\0');
  return length == 0 || ReceiveAll(fd, payload->data(), length);
}

}  // namespace vprinter
