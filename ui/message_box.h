// Message boxes and help as every cardprops dialog shows them.
#pragma once

#include <string>

#include "ui/string_ids.h"
#include "win/types.h"
#include "common/wide_string.h"

namespace cardprops {

inline constexpr UINT kStringCaption = text::kCaption;
inline constexpr UINT kStringSystemError = text::kSystemError;
inline constexpr UINT kStringHelpFile = text::kHelpFile;

// Caption and text from the string table, owned by the active window.
int ShowMessage(UINT captionId, UINT textId, UINT type);
// Caption from the string table, text given.
int ShowMessageText(UINT captionId, const card::WideString& text, UINT type);
// The string, at most `maxChars` characters ("" when missing).
card::WideString LoadText(UINT id, int maxChars = 255);
// The string, kept for the life of the process, for records that point to their texts.
const WCHAR* KeptText(UINT id);
// The string with "%s" replaced by `value`.
card::WideString FormatText(UINT id, const card::WideString& value);
// Opens the help file for the owner; nothing happens when there is no help to show.
void ShowHelp(HWND owner);

}  // namespace cardprops
