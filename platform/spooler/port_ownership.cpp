#include "platform/spooler/port_ownership.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <mutex>

#include "host/system_root.h"
#include "platform/port/record_file.h"
#include "platform/spooler/impersonation.h"

namespace spooler {
namespace {

struct Holding {
  int fd = -1;
  int holders = 0;
};

std::mutex g_mutex;
std::map<std::string, Holding>& Holdings() {
  static auto* holdings = new std::map<std::string, Holding>();
  return *holdings;
}

std::string PortsFolder() { return host::RootFolderPath(host::RootFolder::Spool) + "/ports"; }

// Port names compare without regard to case; anything but letters and digits is written as %XX so no
// name can reach outside the folder.
std::string FileName(const std::string& port) {
  std::string name;
  for (unsigned char c : port) {
    if (std::isalnum(c)) {
      name += static_cast<char>(std::toupper(c));
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      name += hex;
    }
  }
  return name + ".lock";
}

}  // namespace

bool HoldPort(const std::string& port) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Holding& h = Holdings()[host::SystemRoot() + "|" + FileName(port)];
  if (h.holders > 0) {
    ++h.holders;
    return true;
  }
  AsSpooler self;
  recfile::MakeDirectories(PortsFolder());
  const int fd = ::open((PortsFolder() + "/" + FileName(port)).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  // A root whose lock cannot be made cannot be shared either: the port is this process's.
  if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  h.fd = fd;
  h.holders = 1;
  return true;
}

void ReleasePort(const std::string& port) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto found = Holdings().find(host::SystemRoot() + "|" + FileName(port));
  if (found == Holdings().end() || found->second.holders == 0) return;
  if (--found->second.holders > 0) return;
  if (found->second.fd >= 0) ::close(found->second.fd);
  Holdings().erase(found);
}

}  // namespace spooler
