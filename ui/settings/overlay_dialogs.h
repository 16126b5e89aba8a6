// The overlay varnish area dialogs of the front and the back side.
#pragma once

#include "ui/settings/area_dialog.h"

namespace cardprops {

inline constexpr WORD kFrontOverlayTemplate = 108;
inline constexpr WORD kBackOverlayTemplate = 117;

extern const AreaDialogKind kFrontOverlayDialog;
extern const AreaDialogKind kBackOverlayDialog;

INT_PTR CALLBACK FrontOverlayDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK BackOverlayDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace cardprops
