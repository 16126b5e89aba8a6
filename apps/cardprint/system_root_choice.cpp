#include "system_root_choice.h"

#include <cstdlib>

#include "host/system_root.h"

namespace cardprint {

std::string ChooseRootPath(const std::string& option) {
  if (!option.empty()) return option;
  if (const char* variable = std::getenv(kRootVariable); variable != nullptr && *variable != 0) return variable;
  return host::DefaultSystemRoot();
}

bool OpenSystemRoot(const std::string& option, std::string* error) {
  const std::string root = ChooseRootPath(option);
  host::SetSystemRoot(root);
  if (!host::EnsureSystemRoot()) {
    *error = "cannot prepare the system root " + root;
    return false;
  }
  return true;
}

}  // namespace cardprint
