// "Head Settings": how hard the print head drives each panel, for the settings being edited.
#pragma once

#include <array>

#include "common/card_settings.h"
#include "win/dialog.h"

namespace cardprops {

inline constexpr WORD kHeadSettingsTemplate = 107;
inline constexpr std::size_t kHeadValueCount = 11;

// Which of the eleven values (in the record's order) matter for the installed ribbon.
std::array<bool, kHeadValueCount> HeadSlidersEnabled(const card::CardSettings& s);

// Its result means nothing: every move is already in the record.
INT_PTR CALLBACK HeadSettingsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace cardprops
