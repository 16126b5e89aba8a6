// Reads the string tables and dialog templates of an .rc file; other resources are skipped.
#pragma once

#include <string>

#include "rc_model.h"

namespace rc {

// `path` is used for messages and to find files named by #include (their #define lines are read).
// Returns false with `error` set ("file:line: ...").
bool ParseResourceFile(const std::string& path, const std::string& source, ResourceFile& out, std::string& error);

}  // namespace rc
