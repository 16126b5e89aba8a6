// The hologram overlay varnish dialogs: switching it on with its test print and head settings, and the
// area on the front that it covers.
#pragma once

#include "ui/settings/area_dialog.h"

namespace cardprops {

inline constexpr WORD kHologramTemplate = 110;
inline constexpr WORD kHologramAreaTemplate = 111;
inline constexpr WORD kMostHologramCopies = 1500;

extern const AreaDialogKind kHologramAreaDialog;

INT_PTR CALLBACK HologramDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace cardprops
