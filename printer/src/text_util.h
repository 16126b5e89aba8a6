// Small text helpers shared by the printer's sources.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vprinter {

// Decimal integer: an optional minus and 1 to 9 digits, nothing else.
bool ParseNumber(std::string_view text, long* value);
// Bytes that are not printable ASCII shown as \xNN (ESC as \e, CR as \r).
std::string Printable(std::string_view bytes);
std::vector<std::string> SplitBlanks(std::string_view text);

}  // namespace vprinter
