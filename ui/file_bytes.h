// Reading a small file of the driver or of the user whole, never past a limit.
#pragma once

#include <cstddef>
#include <string>
#include "common/wide_string.h"

namespace cardprops {

// The file's first `limit` bytes at most. False when it does not open.
bool ReadFileBytes(const card::WideString& path, std::size_t limit, std::string* bytes);

}  // namespace cardprops
