// Property sheet changes as the command line gives them, turned into the window system's change texts.
#pragma once

#include <string>

namespace cardprint {

enum class SheetAction {
  Select,  // ITEM=OPTION: an option by its text or position, or the number of an up-down item
  Push,    // ITEM: a push button item
  Ext,     // ITEM: the extended button beside an item ("Ribbon Info")
};

// The change text for host::ApplySheetChange; false with a reason when the value cannot be one.
bool SheetChangeText(SheetAction action, const std::string& value, std::string* change, std::string* error);

}  // namespace cardprint
