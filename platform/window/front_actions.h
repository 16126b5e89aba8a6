// The actions a person takes on what is in front of them, as the front-end's commands give them.
#pragma once

#include <string>
#include <vector>

#include "host/front_end.h"

namespace window {

struct ActResult {
  bool ok = false;
  std::string said;  // what the action did, or why it was refused
};

// words: the command split by host::CommandWords; line: the whole command as typed.
ActResult ActOnSheet(host::SheetSession& sheet, const std::vector<std::string>& words, const std::string& line);
ActResult ActOnDialog(host::DialogSession& dialog, const std::vector<std::string>& words);
// A message box or file dialog is answered: *answer / *path take the answer.
ActResult AnswerBox(const host::FrontView& box, const std::vector<std::string>& words, int* answer);
ActResult AnswerFile(const std::vector<std::string>& words, std::u16string* path, bool* chosen);

}  // namespace window
