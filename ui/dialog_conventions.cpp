/*
 * Handles the messages the dialogs have in common and sets radio groups from stored values. A
 * dialog procedure offers a message here first and stops when the answer is true.
 */
#include "ui/dialog_conventions.h"

#include "ui/message_box.h"
#include "win/dialog.h"

namespace cardprops {

bool HandleDialogConventions(HWND dialog, UINT msg, WPARAM wParam) {
  // Windows uses the low four bits of this wParam itself, so they are masked off.
  if (msg == WM_SYSCOMMAND && (wParam & 0xFFF0u) == SC_CLOSE) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kCloseButton, BN_CLICKED), 0);
    return true;
  }
  if (msg == WM_COMMAND && LOWORD(wParam) == kHelpButton && HIWORD(wParam) == BN_CLICKED) {
    ShowHelp(dialog);
    return true;
  }
  return false;
}

void CheckRadioOfValue(HWND dialog, int first, int last, WORD value) {
  // With radios 10 to 12, value 2 checks 12 and value 3 clears the group.
  if (value <= last - first) {
    CheckRadioButton(dialog, first, last, first + value);
    return;
  }
  for (int id = first; id <= last; ++id) CheckDlgButton(dialog, id, BST_UNCHECKED);
}

}  // namespace cardprops
