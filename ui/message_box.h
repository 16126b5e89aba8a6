// Message boxes and help as every cardprops dialog shows them.
#pragma once

#include <string>

#include "ui/string_ids.h"
#include "win/types.h"

namespace cardprops {

inline constexpr UINT kStringCaption = text::kCaption;
inline constexpr UINT kStringSystemError = text::kSystemError;
inline constexpr UINT kStringHelpFile = text::kHelpFile;

// Caption and text from the string table, owned by the active window.
int ShowMessage(UINT captionId, UINT textId, UINT type);
// Caption from the string table, text given.
int ShowMessageText(UINT captionId, const std::u16string& text, UINT type);
// The string, at most `maxChars` characters ("" when missing).
std::u16string LoadText(UINT id, int maxChars = 255);
// The string, kept for the life of the process, for records that point to their texts.
const char16_t* KeptText(UINT id);
// The string with "%s" replaced by `value`.
std::u16string FormatText(UINT id, const std::u16string& value);
// Opens the help file for the owner; nothing happens when there is no help to show.
void ShowHelp(HWND owner);

}  // namespace cardprops
