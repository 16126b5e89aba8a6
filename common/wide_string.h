// Platform text in standard strings. WCHAR is char16_t on Linux and wchar_t on Windows, so platform text is
// held in strings of WCHAR, never of char16_t or wchar_t.
#pragma once

#include <string>
#include <string_view>

#include "win/types.h"

namespace card {

using WideString = std::basic_string<WCHAR>;
using WideStringView = std::basic_string_view<WCHAR>;

}  // namespace card
