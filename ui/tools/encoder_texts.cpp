#include "ui/tools/encoder_texts.h"

#include <cstring>

namespace cardprops {

std::u16string SentinelText(const char (&field)[card::kSentinelBytes]) {
  std::u16string text;
  for (std::size_t i = 0; i < kSentinelChars && field[i] != 0; ++i) {
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(field[i])));
  }
  return text;
}

bool StoreSentinel(std::u16string_view text, char (&field)[card::kSentinelBytes]) {
  if (text.size() > kSentinelChars) return false;
  char stored[card::kSentinelBytes] = {};
  for (std::size_t i = 0; i < text.size(); ++i) stored[i] = text[i] <= 0xFF ? static_cast<char>(text[i]) : '?';
  std::memcpy(field, stored, sizeof(stored));
  return true;
}

}  // namespace cardprops
