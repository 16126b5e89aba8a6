// The start and end of data texts: 8-bit fields of at most nine characters, shown as UTF-16.
#pragma once

#include <string>

#include "common/card_settings.h"
#include "common/wide_string.h"

namespace cardprops {

inline constexpr std::size_t kSentinelChars = card::kSentinelBytes - 1;

// The field's text up to its terminator (never past the field).
card::WideString SentinelText(const char (&field)[card::kSentinelBytes]);
// Stores the text with its terminator. False, and the field unchanged, when it has more than nine
// characters; characters beyond 8 bits become "?".
bool StoreSentinel(card::WideStringView text, char (&field)[card::kSentinelBytes]);

}  // namespace cardprops
