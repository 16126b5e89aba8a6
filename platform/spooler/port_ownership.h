// A port belongs to one process of the root at a time, as it does on a print server: the process that
// holds the lock of <spool>/ports/<PORT>.lock. The kernel drops the lock of a process that dies, so a
// process killed in the middle of a job leaves the port free. Within the process the lock is shared by
// everything that uses the port (the despool thread, printer requests), as the monitor expects.
#pragma once

#include <string>

namespace spooler {

// Takes the port for this process without waiting; false while another process holds it.
bool HoldPort(const std::string& port);
void ReleasePort(const std::string& port);

class PortHold {
 public:
  explicit PortHold(std::string port) : port_(std::move(port)), held_(HoldPort(port_)) {}
  ~PortHold() {
    if (held_) ReleasePort(port_);
  }
  PortHold(const PortHold&) = delete;
  PortHold& operator=(const PortHold&) = delete;
  bool held() const { return held_; }

 private:
  std::string port_;
  bool held_;
};

}  // namespace spooler
