// What every cardprops dialog shares: the Help button, the Close button and the caption's close box.
#pragma once

#include "win/types.h"

namespace cardprops {

inline constexpr int kHelpButton = 1006;
inline constexpr int kRestoreDefaultsButton = 1604;
inline constexpr int kCloseButton = 1605;

// Answers the close box by posting a click on Close to the dialog itself, so closing by the box and by the
// button take one path, and the Help button by showing the help file. True when the message was one of them;
// each dialog ends itself on Close, after whatever it keeps.
bool HandleDialogConventions(HWND dialog, UINT msg, WPARAM wParam);

// Checks the radio of a value in a group of consecutive radios (`first` shows 0); a value with no radio
// leaves them all unchecked.
void CheckRadioOfValue(HWND dialog, int first, int last, WORD value);

}  // namespace cardprops
