/*
 * "a\r\nb" becomes "a b": a break adds a blank only after text that does not already end in one,
 * so leading breaks vanish.
 */
#include "message_text.h"

namespace cardprint {

std::string OneLine(std::string_view text) {
  std::string line;
  for (const char c : text) {
    if (c == '\n' || c == '\r') {
      if (!line.empty() && line.back() != ' ') line += ' ';
    } else {
      line += c;
    }
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace cardprint
