// "Device Information" (template 124) and "Single Feed Options" (template 123): what the printer says it is,
// and its single-card feed switch.
#pragma once

#include "common/wide_string.h"
#include <string>
#include <string_view>

#include "win/dialog.h"
#include "common/wide_string.h"

namespace cardprops {

INT_PTR CALLBACK DeviceInfoDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SingleFeedDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// The smart-card station the model text names ("No" when none); the first code of the table found decides.
card::WideString SmartCardStation(std::string_view modelText);
// The panel count of an accepted "\e!NL\r" answer (ACK removed): cut at the first blank, a leading "!"
// skipped, the digits at the start read as an unsigned number.
card::WideString PanelCountText(std::string_view answer);

}  // namespace cardprops
