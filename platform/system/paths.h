// Platform paths (UTF-16, either slash) to and from the host's UTF-8 paths; errno to the platform's errors.
#pragma once

#include <string>

#include "win/types.h"

namespace platform {

// Null for a missing path. Backslashes become slashes, so "folder\\file" built by the libraries works.
bool PathToHost(LPCWSTR path, std::string& out);
DWORD ErrorFromErrno(int error);
// ASCII letters to lower case: names of keys, values and modules compare this way.
std::string FoldCase(const std::string& text);
// Copies text with its zero into a buffer of `capacity` characters; false (nothing written) when it does not fit.
bool CopyOut(const std::u16string& text, LPWSTR buffer, std::size_t capacity);

}  // namespace platform
