// "Color correction": the eight colour correction values of the settings being edited, with a preview.
#pragma once

#include "win/dialog.h"

namespace cardprops {

inline constexpr WORD kColorCorrectionTemplate = 119;

INT_PTR CALLBACK ColorCorrectionDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace cardprops
