// Where the commands of a property sheet run come from: the command line's short forms, --do and --script
// in the order given, then, for a person at a terminal, what they type.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "host/front_end.h"

namespace cardprint {

class SheetCommands : public host::CommandSource {
 public:
  // shortFormsOnly: the commands are --select/--push/--ext changes: the sheet closes with OK after them, and
  // what they open is not worked (boxes take their default answer, dialogs close, file dialogs cancel).
  SheetCommands(std::vector<std::string> commands, bool shortFormsOnly, bool interactive, std::FILE* in = stdin,
                std::FILE* out = stdout);
  bool Next(const host::FrontView& front, std::string* command) override;
  bool StopOnRefusal() const override { return !interactive_; }
  bool Echo() const override { return !typed_ || terminal_.Echo(); }

 private:
  std::vector<std::string> commands_;
  std::size_t next_ = 0;
  bool shortFormsOnly_;
  bool interactive_;
  bool typed_ = false;
  host::TerminalSource terminal_;
};

// The commands of a script file: one a line; blank lines and lines starting with '#' are skipped.
bool ReadScript(const std::string& path, std::vector<std::string>* commands, std::string* error);

}  // namespace cardprint
