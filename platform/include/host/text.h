// UTF-8 <-> UTF-16 for hosts and tests (the libraries keep to UTF-16).
#pragma once

#include <string>
#include <string_view>

#include "win/types.h"

namespace host {

// Invalid sequences become U+FFFD.
PLATFORM_API std::string Utf8(std::u16string_view text);
PLATFORM_API std::u16string Utf16(std::string_view text);

}  // namespace host
