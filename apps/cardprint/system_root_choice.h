// Which system root the application works on: --root, else $CARDPRINT_ROOT, else the per-user default.
#pragma once

#include <string>

namespace cardprint {

inline constexpr const char* kRootVariable = "CARDPRINT_ROOT";

// The root to use for an option value ("" when not given).
std::string ChooseRootPath(const std::string& option);
// Chooses it for the platform and makes sure it exists; false with a reason when it cannot be made.
bool OpenSystemRoot(const std::string& option, std::string* error);

}  // namespace cardprint
