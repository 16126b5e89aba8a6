#include "system_root_choice.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "host/system_root.h"
#include "system_error_text.h"

namespace cardprint {
namespace {

// "" when a file can be made in `folder`, else why not, in words.
std::string WriteProblem(const std::string& folder) {
  std::string probe = folder + "/.write-check-XXXXXX";
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) return ErrnoText(errno);
  ::close(fd);
  ::unlink(probe.c_str());
  return "";
}

// The nearest folder at or above `path` that exists: where a root not made yet would be made.
std::string ExistingFolderAt(const std::string& path) {
  std::error_code ec;
  std::filesystem::path at = std::filesystem::absolute(path, ec);
  while (!at.empty() && !std::filesystem::is_directory(at, ec) && at != at.root_path()) at = at.parent_path();
  return at.string();
}

}  // namespace

std::string ChooseRootPath(const std::string& option) {
  if (!option.empty()) return option;
  if (const char* variable = std::getenv(kRootVariable); variable != nullptr && *variable != 0) return variable;
  return host::DefaultSystemRoot();
}

bool OpenSystemRoot(const std::string& option, std::string* error) {
  const std::string root = ChooseRootPath(option);
  host::SetSystemRoot(root);
  if (!host::EnsureSystemRoot()) {
    const std::string where = ExistingFolderAt(root);
    const std::string why = where.empty() ? "" : WriteProblem(where);
    *error = "cannot prepare the system root " + root + (why.empty() ? "" : ": cannot write " + where + ": " + why);
    return false;
  }
  return true;
}

bool OpenSystemRootToWrite(const std::string& option, std::string* error) {
  if (!OpenSystemRoot(option, error)) return false;
  // The root and the folders every change writes: printer records and settings, jobs.
  const std::string root = host::SystemRoot();
  for (const std::string& folder :
       {root, host::RootFolderPath(host::RootFolder::Printers), host::RootFolderPath(host::RootFolder::Spool)}) {
    if (const std::string why = WriteProblem(folder); !why.empty()) {
      *error = "cannot write the system root " + root + (folder == root ? "" : " (its folder " + folder + ")") + ": " + why;
      return false;
    }
  }
  return true;
}

}  // namespace cardprint
