/*
 * Cuts the text into lines and turns each into a command in one pass; a line that is too long
 * empties the list again, so the caller gets every command or none.
 */
#include "common/command_file_lines.h"

#include "common/printer_commands.h"

namespace card {
namespace {

// The command a line becomes, or false when it does not fit the printer's line buffer.
bool LineCommand(std::string_view line, std::string* command) {
  bool ownCr = !line.empty() && line.back() == card::kCr;
  // A CR of its own is not counted: 127 bytes ending in CR still pass and make 128 with ESC.
  if (line.size() - (ownCr ? 1 : 0) > kCommandLineBytes) return false;
  command->assign(1, card::kEsc);
  command->append(line);
  if (!ownCr) command->push_back(card::kCr);
  return true;
}

}  // namespace

bool SplitCommandFile(std::string_view file, std::vector<std::string>* commands, std::size_t* tooLongLine) {
  commands->clear();
  *tooLongLine = 0;
  std::size_t lineNumber = 0;
  std::size_t start = 0;
  while (start < file.size()) {
    std::size_t lf = file.find('\n', start);
    std::size_t end = lf == std::string_view::npos ? file.size() : lf;
    ++lineNumber;
    std::string command;
    if (!LineCommand(file.substr(start, end - start), &command)) {
      commands->clear();
      *tooLongLine = lineNumber;
      return false;
    }
    commands->push_back(std::move(command));
    if (lf == std::string_view::npos) break;
    // After a final LF this equals file.size() and ends the loop.
    start = lf + 1;
  }
  return true;
}

}  // namespace card
