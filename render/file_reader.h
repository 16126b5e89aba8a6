// Whole small files through the system's file services.
#pragma once

#include <cstddef>
#include <vector>

#include "win/types.h"

namespace render {

// False when the file cannot be opened or read, or holds more than `limit` bytes.
bool ReadWholeFile(LPCWSTR path, std::size_t limit, std::vector<BYTE>* bytes);

}  // namespace render
