/*
 * Runs a dialog that has nothing to edit: the shared conventions see each message first, then OK,
 * Cancel or the close button ends it.
 */
#include "ui/tools/pending_tool_dialog.h"

#include "ui/dialog_conventions.h"
#include "win/user.h"

namespace cardprops {

INT_PTR CALLBACK PendingToolDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  if (HandleDialogConventions(dialog, msg, wParam)) return TRUE;
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED &&
      (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == kCloseButton)) {
    // OK reports IDCANCEL too, so the caller sees one result.
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  return FALSE;
}

}  // namespace cardprops
