// The dialogs of sliders on the settings the sheet edits (colour correction, head settings): every move is
// stored at once, "Restore defaults" takes the group back, "Close" and the close box end the dialog.
#pragma once

#include "common/card_settings.h"
#include "win/dialog.h"

namespace cardprops {

struct SliderDialog {
  void (*initialise)(HWND dialog, const card::CardSettings& s);
  void (*sliderMoved)(HWND dialog, HWND slider, card::CardSettings& s);
  void (*restoreDefaults)(HWND dialog, card::CardSettings& s);
  void (*paint)(HWND dialog, const card::CardSettings& s);  // null: nothing of its own to paint
};

INT_PTR SliderDialogProc(const SliderDialog& kind, HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace cardprops
