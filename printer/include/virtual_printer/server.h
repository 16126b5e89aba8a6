// The printer served on a Unix socket, for ports of other processes ("sim:unix:PATH").
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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
  // Serves clients until Stop(); then closes every connection and removes the socket. At most
  // kMaxClients are served at once; a connection beyond them is closed at once.
  void Run();
  // Safe from any thread and from a signal handler.
  void Stop();

 static constexpr std::size_t kMaxClients = 64;

 private:
  struct Client {
    explicit Client(int socket) : fd(socket) {}
    int fd;
    bool done = false;  // Serve has closed fd; the thread only remains to be joined
    std::thread thread;
  };
  void Serve(Client* client);
  // Joins the threads of clients that are done; returns how many are still served.
  std::size_t ReapFinished();

  std::shared_ptr<VirtualPrinter> printer_;
  std::string path_;
  int listener_ = -1;
  int stopPipe_[2] = {-1, -1};
  std::mutex mutex_;
  std::list<Client> clients_;
};

}  // namespace vprinter
