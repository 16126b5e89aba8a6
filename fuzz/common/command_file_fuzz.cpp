// Any bytes as a command file: every command fits the printer's line buffer, or the file gives none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_file_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> commands;
  std::size_t tooLong = 0;
  const bool ok = card::SplitCommandFile(std::string_view(reinterpret_cast<const char*>(data), size), &commands, &tooLong);
  if (!ok && (!commands.empty() || tooLong == 0)) std::abort();
  for (const std::string& command : commands) {
    if (command.size() < 2 || command.size() > card::kCommandLineBytes + 2) std::abort();
    if (command.front() != '\x1b' || command.back() != '\r') std::abort();
  }
  return 0;
}
