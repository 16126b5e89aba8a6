/*
 * Checks the form of one --select, --push or --ext value and writes it as change text; whether the
 * item exists is not checked here.
 */
#include "sheet_changes.h"

namespace cardprint {

bool SheetChangeText(SheetAction action, const std::string& value, std::string* change, std::string* error) {
  if (action == SheetAction::Select) {
    const std::size_t equals = value.find('=');
    // Both sides of the first '=' must be non-empty: "Copies=2" passes, while "Copies", "=2" and
    // "Copies=" are refused.
    if (equals == std::string::npos || equals == 0 || equals + 1 == value.size()) {
      *error = "--select \"" + value + "\": expected ITEM=OPTION, e.g. \"Black Panel=Text Only\"";
      return false;
    }
    *change = value;
    return true;
  }
  const char* option = action == SheetAction::Push ? "--push" : "--ext";
  if (value.empty()) {
    *error = std::string(option) + " needs the name or position of an item";
    return false;
  }
  *change = (action == SheetAction::Push ? "push:" : "ext:") + value;
  return true;
}

}  // namespace cardprint
