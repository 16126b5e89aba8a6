// "Ribbon Information": which ribbon the printer has and how much of it is left.
#pragma once

#include <string>

#include "win/dialog.h"
#include "common/wide_string.h"

namespace cardprops {

inline constexpr WORD kRibbonInfoTemplate = 109;

struct RibbonInfoTexts {
  card::WideString ribbonType;
  card::WideString remaining;
};
// Asks the printer through the channel's own handle of the stored printer name.
RibbonInfoTexts AskRibbonInfo();

INT_PTR CALLBACK RibbonInfoDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace cardprops
