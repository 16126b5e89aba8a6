// The user while a property sheet is worked from the command line: message boxes go to the terminal (or take
// their default answer when there is none); a dialog that a push button opens is shown as text and then closed
// with its close box, since nothing on the command line acts inside it.
#pragma once

#include <cstdio>
#include <string>

#include "host/terminal_user.h"
#include "host/window.h"

namespace cardprint {

class SheetCommandUser : public host::TerminalUser {
 public:
  explicit SheetCommandUser(bool terminal, std::FILE* out = stdout);
  void RunDialog(host::DialogSession& dialog) override;
  int DialogsShown() const { return dialogs_; }

 private:
  std::FILE* out_;
  int dialogs_ = 0;
};

// The dialog as a person reads it: the caption, then one line per visible control with its state.
std::string DialogText(const host::DialogSession& dialog);

}  // namespace cardprint
