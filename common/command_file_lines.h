// A text file of printer commands, one per line, as the monitor and the send-file dialog both send it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace card {

// A line becomes ESC, its bytes and a CR; the printer's line buffer holds 128 bytes, so a line carries at most
// 126 bytes besides a CR of its own.
inline constexpr std::size_t kCommandLineBytes = 126;

// Splits the file into its commands: a line is the bytes up to an LF or the end of the file; each is sent as
// ESC, the line and a CR unless it ends with one; a last line without LF counts only when it has bytes.
// False, with *tooLongLine the number of the first line (from 1) that does not fit, when a line is too long;
// then no command is given, so a file is sent whole or not at all.
bool SplitCommandFile(std::string_view file, std::vector<std::string>* commands, std::size_t* tooLongLine);

}  // namespace card
