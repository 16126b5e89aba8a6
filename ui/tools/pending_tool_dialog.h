// The tool dialogs that come with a later version: their templates say so, and OK or the close box ends them.
#pragma once

#include "win/dialog.h"

namespace cardprops {

INT_PTR CALLBACK PendingToolDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace cardprops
