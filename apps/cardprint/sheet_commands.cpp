/*
 * Feeds the front-end one command per call: first the prepared list, then, in an interactive run,
 * lines from the terminal. In a run of short forms alone, anything in front other than the sheet
 * is answered without using up a listed command.
 */
#include "sheet_commands.h"

#include <fstream>

namespace cardprint {

SheetCommands::SheetCommands(std::vector<std::string> commands, bool shortFormsOnly, bool interactive,
                             std::FILE* in, std::FILE* out)
    : commands_(std::move(commands)), shortFormsOnly_(shortFormsOnly), interactive_(interactive), terminal_(in, out) {
  // An interactive run gets no closing "ok", because the person decides how the sheet ends.
  if (shortFormsOnly_ && !interactive_) commands_.push_back("ok");
}

bool SheetCommands::Next(const host::FrontView& front, std::string* command) {
  typed_ = false;
  if (shortFormsOnly_ && !interactive_ && front.kind != host::FrontKind::Sheet) {
    // The short forms act on the sheet only: what its buttons open is shown and left as a person leaves it.
    *command = front.kind == host::FrontKind::MessageBox ? host::AnswerName(front.defaultButton)
               : front.kind == host::FrontKind::Dialog   ? "close"
                                                         : "cancel";
    return true;
  }
  if (next_ < commands_.size()) {
    *command = commands_[next_++];
    return true;
  }
  // False tells the front-end that no command is left.
  if (!interactive_) return false;
  // Marks the command as typed, so Echo leaves the choice to the terminal source; listed commands
  // are echoed.
  typed_ = true;
  return terminal_.Next(front, command);
}

bool ReadScript(const std::string& path, std::vector<std::string>* commands, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "the script \"" + path + "\" cannot be read";
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    // Lets scripts with CRLF line ends work; the '\r' would otherwise become part of the command.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    // Only leading blanks are cut; trailing ones stay in the command. Appending keeps commands
    // from earlier options in front.
    commands->push_back(line.substr(first));
  }
  return true;
}

}  // namespace cardprint
