// Message boxes and help as every cardprops dialog shows them.
#pragma once

#include <string>

#include "win/types.h"

namespace cardprops {

inline constexpr UINT kStringCaption = 2009;      // "Quilo Tessel Card Printer"
inline constexpr UINT kStringSystemError = 2019;  // "System Error"
inline constexpr UINT kStringHelpFile = 200;      // "qx.chm"

// Caption and text from the string table, owned by the active window.
int ShowMessage(UINT captionId, UINT textId, UINT type);
// Caption from the string table, text given.
int ShowMessageText(UINT captionId, const std::u16string& text, UINT type);
// The string, at most `maxChars` characters ("" when missing).
std::u16string LoadText(UINT id, int maxChars = 255);
// Opens the help file for the owner; nothing happens when there is no help to show.
void ShowHelp(HWND owner);

}  // namespace cardprops
