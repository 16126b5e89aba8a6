/*
 * Small text helpers shared by the stream reader and the state fields: strict number parsing,
 * readable output of raw bytes and splitting at blanks.
 */
#include "text_util.h"

#include <cstdio>

namespace vprinter {

bool ParseNumber(std::string_view text, long* value) {
  bool negative = false;
  if (!text.empty() && text[0] == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  // Nine digits fit even a 32-bit long, so the loop cannot overflow. On any refusal *value is left
  // untouched.
  if (text.empty() || text.size() > 9) return false;
  long result = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    result = result * 10 + (c - '0');
  }
  *value = negative ? -result : result;
  return true;
}

std::string Printable(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    if (c == 0x1B) {
      out += "\\e";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\\') {
      // A backslash is doubled so that it cannot be confused with the start of an escape.
      out += "\\\\";
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Two blanks in a row give an empty part, and an empty text gives one empty part.
std::vector<std::string> SplitBlanks(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ' ') {
      parts.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

}  // namespace vprinter
