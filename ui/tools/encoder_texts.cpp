/*
 * Converts the sentinel texts between their fixed 8-bit fields and UTF-16.
 */
#include "ui/tools/encoder_texts.h"

#include <cstring>
#include "common/wide_string.h"

namespace cardprops {

card::WideString SentinelText(const char (&field)[card::kSentinelBytes]) {
  card::WideString text;
  for (std::size_t i = 0; i < kSentinelChars && field[i] != 0; ++i) {
    // Without the unsigned step a signed char 0xE9 would widen to 0xFFE9.
    text.push_back(static_cast<WCHAR>(static_cast<unsigned char>(field[i])));
  }
  return text;
}

bool StoreSentinel(card::WideStringView text, char (&field)[card::kSentinelBytes]) {
  if (text.size() > kSentinelChars) return false;
  // Zero-filled, so the terminator and unused tail are written too.
  char stored[card::kSentinelBytes] = {};
  for (std::size_t i = 0; i < text.size(); ++i) stored[i] = text[i] <= 0xFF ? static_cast<char>(text[i]) : '?';
  std::memcpy(field, stored, sizeof(stored));
  return true;
}

}  // namespace cardprops
