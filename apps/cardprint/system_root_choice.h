// Which system root the application works on: --root, else $CARDPRINT_ROOT, else the per-user default.
#pragma once

#include <string>

namespace cardprint {

inline constexpr const char* kRootVariable = "CARDPRINT_ROOT";

// The root to use for an option value ("" when not given).
std::string ChooseRootPath(const std::string& option);
// Chooses it for the platform and makes sure it exists; false with a reason when it cannot be made.
bool OpenSystemRoot(const std::string& option, std::string* error);
// The same for a command that changes the root (prints, stores settings, adds printers): false, saying what
// cannot be written and why, when the root is read-only to this user.
bool OpenSystemRootToWrite(const std::string& option, std::string* error);

}  // namespace cardprint
