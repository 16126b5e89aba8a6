/*
 * Converts between the text a person types or reads and the raw bytes exchanged with a printer.
 * One direction resolves backslash escapes and can fail, the other names or hex-codes bytes that
 * would not print and accepts any input. They are not inverses: an answer shown as <ESC> cannot be
 * typed back in that form.
 */
#include "request_text.h"

#include <cstdio>

namespace cardprint {
namespace {

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The bytes are built in a local string, so *out is untouched when an escape is refused.
bool UnescapeRequest(std::string_view text, std::string* out, std::string* error) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      bytes += text[i];
      continue;
    }
    if (++i == text.size()) {
      *error = "the request ends with a lone backslash";
      return false;
    }
    switch (text[i]) {
      case 'e': bytes += '\x1b'; break;
      case 'r': bytes += '\r'; break;
      case 'n': bytes += '\n'; break;
      case 't': bytes += '\t'; break;
      case '\\': bytes += '\\'; break;
      case 'x': {
        int value = 0;
        int digits = 0;
        // Stops after two digits, so "\x1b5" gives 1 * 16 + 11 = 27 and then a plain '5'. With one
        // digit, as in "\x4g", the value is 4 and the 'g' is ordinary text.
        while (digits < 2 && i + 1 < text.size() && Hex(text[i + 1]) >= 0) {
          value = value * 16 + Hex(text[++i]);
          ++digits;
        }
        if (digits == 0) {
          *error = "\\x needs one or two hex digits";
          return false;
        }
        if (value == 0) {
          // A request travels as a value name; a zero byte would end it there.
          *error = "\\x00 cannot be sent: a request ends at its first zero byte";
          return false;
        }
        bytes += static_cast<char>(value);
        break;
      }
      default:
        *error = std::string("unknown escape \\") + text[i] + " (use \\e \\r \\n \\t \\\\ \\xNN)";
        return false;
    }
  }
  *out = std::move(bytes);
  return true;
}

std::string ShowAnswer(std::string_view answer) {
  std::string shown;
  for (const char ch : answer) {
    // Where char is signed, a byte such as 0xE9 would be negative and print as FFFFFFE9; unsigned
    // it gives <xE9>, which fits the buffer.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case 0x06: shown += "<ACK>"; break;
      case 0x15: shown += "<NAK>"; break;
      case 0x04: shown += "<EOT>"; break;
      case 0x1b: shown += "<ESC>"; break;
      case 0x0d: shown += "<CR>"; break;
      case 0x0a: shown += "<LF>"; break;
      default:
        if (c < 0x20 || c >= 0x7f) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "<x%02X>", c);
          shown += hex;
        } else {
          shown += ch;
        }
    }
  }
  return shown;
}

}  // namespace cardprint
