// Any bytes as the frames a client sends the printer's socket server, with the control lines they carry run
// on a printer of its own.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "socket_frames.h"
#include "virtual_printer/control.h"
#include "virtual_printer/printer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 60000) return 0;  // what a socket pair holds without a reader
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) std::abort();
  for (std::size_t at = 0; at < size;) {
    const ssize_t n = ::write(fds[1], data + at, size - at);
    if (n <= 0) std::abort();
    at += static_cast<std::size_t>(n);
  }
  ::shutdown(fds[1], SHUT_WR);
  vprinter::VirtualPrinter printer(vprinter::PrinterOptions{});
  std::uint8_t code = 0;
  std::string payload;
  while (vprinter::ReceiveFrame(fds[0], &code, &payload)) {
    if (payload.size() > vprinter::kFrameLimit) std::abort();
    if (code == vprinter::kFrameControl) {
      bool ok = false;
      vprinter::RunControl(printer, payload, &ok);
    } else if (code == vprinter::kFrameRead) {
      std::uint32_t capacity = 0;
      vprinter::DecodeU32(payload, &capacity);
    }
  }
  ::close(fds[0]);
  ::close(fds[1]);
  return 0;
}
