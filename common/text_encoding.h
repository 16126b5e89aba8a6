// UTF-8 and UTF-16 conversion for text that crosses between the platform's UTF-16 and byte strings.
#pragma once

#include <string>
#include <string_view>
#include "common/wide_string.h"

namespace card {

// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(card::WideStringView text);
// false on malformed UTF-8; *out then holds what was converted before the fault.
bool Utf8ToUtf16(std::string_view text, card::WideString* out);

}  // namespace card
