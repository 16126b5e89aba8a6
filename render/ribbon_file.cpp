#include "render/ribbon_file.h"

#include <cstdint>

namespace render {
namespace {

inline constexpr std::size_t kCodeChars = 12;

std::string_view ValueAfter(std::string_view data, std::string_view key, std::size_t limit) {
  const std::size_t at = data.find(key);
  if (at == std::string_view::npos) return {};
  std::string_view rest = data.substr(at + key.size());
  const std::size_t end = rest.find_first_of(std::string_view("\r\0", 2));
  if (end != std::string_view::npos) rest = rest.substr(0, end);
  return rest.substr(0, limit);
}

// Decimal conversion as the C runtime's atol does it: blanks, a sign, digits up to the first other
// character. Twelve characters cannot overflow 64 bits.
LONG ToCode(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
  if (negative) value = -value;
  return static_cast<LONG>(value);
}

}  // namespace

RibbonInfo ParseRibbonFile(std::string_view data) {
  RibbonInfo info;
  if (data.find("Ribbon=") != std::string_view::npos) info.code = ToCode(ValueAfter(data, "Ribbon=", kCodeChars));
  info.model = std::string(ValueAfter(data, "Model=", kModelChars));
  return info;
}

}  // namespace render
