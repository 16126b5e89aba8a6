/*
 * Shared message handling for slider dialogs: a SliderDialog supplies the functions, and this code
 * decides when each runs and hands it the settings being edited.
 */
#include "ui/settings/slider_dialog.h"

#include "ui/dialog_conventions.h"
#include "ui/settings/document_sheet.h"

namespace cardprops {

INT_PTR SliderDialogProc(const SliderDialog& kind, HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Fetched again for each message, so no pointer is kept from a sheet that has gone.
  card::CardSettings* s = EditedSettings();
  if (s == nullptr) {
    // Without a sheet there is nothing to edit.
    if (msg == WM_INITDIALOG) EndDialog(dialog, 0);
    return msg == WM_INITDIALOG ? TRUE : FALSE;
  }
  if (HandleDialogConventions(dialog, msg, wParam)) return TRUE;
  switch (msg) {
    case WM_INITDIALOG: kind.initialise(dialog, *s); return TRUE;
    case WM_PAINT:
      if (kind.paint == nullptr) return FALSE;
      // TRUE stops the default painting, so paint must validate the window itself or WM_PAINT
      // comes again.
      kind.paint(dialog, *s);
      return TRUE;
    case WM_HSCROLL: kind.sliderMoved(dialog, reinterpret_cast<HWND>(lParam), *s); return TRUE;
    case WM_COMMAND:
      if (HIWORD(wParam) != BN_CLICKED) return FALSE;
      if (LOWORD(wParam) == kRestoreDefaultsButton) {
        kind.restoreDefaults(dialog, *s);
        return TRUE;
      }
      if (LOWORD(wParam) == kCloseButton) {
        EndDialog(dialog, kCloseButton);
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}

}  // namespace cardprops
