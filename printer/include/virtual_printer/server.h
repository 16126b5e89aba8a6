// The printer served on a Unix socket, for ports of other processes ("sim:unix:PATH").
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "virtual_printer/printer.h"

namespace vprinter {

class SocketServer {
 public:
  explicit SocketServer(std::shared_ptr<VirtualPrinter> printer);
  ~SocketServer();
  SocketServer(const SocketServer&) = delete;
  SocketServer& operator=(const SocketServer&) = delete;

  // Creates the socket (owner-only access). Refuses a path where another server answers or
  // that is not a socket. false with *error.
  bool Listen(const std::string& socketPath, std::string* error);
  // Serves clients until Stop(); then closes every connection and removes the socket.
  void Run();
  // Safe from any thread and from a signal handler.
  void Stop();

 private:
  void Serve(int client);

  std::shared_ptr<VirtualPrinter> printer_;
  std::string path_;
  int listener_ = -1;
  int stopPipe_[2] = {-1, -1};
  std::mutex mutex_;
  std::vector<int> clients_;
  std::vector<std::thread> threads_;
};

}  // namespace vprinter
