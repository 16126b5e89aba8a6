// Message box texts as the applications report them.
#pragma once

#include <string>
#include <string_view>

namespace cardprint {

// The text on one line: each run of line breaks becomes one blank, trailing blanks go.
std::string OneLine(std::string_view text);

}  // namespace cardprint
