// "Tools" (template 112): commands typed by hand, test cards, cleaning, print offsets, direct encoding and
// reading, card eject and the send-file dialog.
#pragma once

#include "win/dialog.h"

namespace cardprops {

INT_PTR CALLBACK ToolsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace cardprops
