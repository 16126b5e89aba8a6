// Printer request texts as typed on a command line, and answers as shown to the user.
#pragma once

#include <string>
#include <string_view>

namespace cardprint {

// C escapes: \e ESC, \r CR, \n LF, \t TAB, \\ backslash, \xNN a byte (one or two hex digits).
// An unknown escape, a lone backslash at the end or \x without a digit is an error.
bool UnescapeRequest(std::string_view text, std::string* out, std::string* error);

// ACK as <ACK>, NAK as <NAK>, EOT as <EOT>, ESC as <ESC>, CR as <CR>, other control bytes as <xNN>.
std::string ShowAnswer(std::string_view answer);

}  // namespace cardprint
