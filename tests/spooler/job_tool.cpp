// Another process on the same root, as `cardprint jobs delete ID` will be:
// job-tool ROOT delete ID | list | progress ID (bytes printed, or nothing once the job has gone).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/spooler.h"
#include "host/system_root.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  host::SetSystemRoot(argv[1]);
  const std::string command = argv[2];
  if (command == "delete" && argc == 4)
    return host::DeleteJob(static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10))) ? 0 : 1;
  if (command == "list") {
    for (const auto& job : host::ListJobs()) std::printf("%u %s %s\n", job.id, job.state.c_str(), job.document.c_str());
    return 0;
  }
  if (command == "progress" && argc == 4) {
    const DWORD id = static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10));
    for (const auto& job : host::ListJobs())
      if (job.id == id) std::printf("%llu\n", static_cast<unsigned long long>(job.bytesPrinted));
    return 0;
  }
  return 2;
}
