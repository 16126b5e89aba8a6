// The window calls of the platform: dialogs, their controls and messages.
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/resources.h"
#include "platform/window/window_objects.h"
#include "win/dialog.h"
#include "win/errors.h"
#include "win/last_error.h"

using window::Control;
using window::ControlOf;
using window::Dialog;
using window::DialogOf;

namespace {

// DialogOf's result goes on untested, so FindControl has to cope with a null dialog. The callers
// here test just the control and treat null as their one failure, be it a bad handle or an id the
// dialog does not have.
Control* Item(HWND dialog, int id) { return window::FindControl(DialogOf(dialog), id); }

// DialogOf also resolves a control's handle, to the dialog that holds it, so a non-null result is
// not enough. Comparing the stored handle tells the dialog itself from its controls.
bool IsDialogHandle(HWND hwnd) {
  Dialog* dialog = DialogOf(hwnd);
  return dialog != nullptr && dialog->hwnd == hwnd;
}

}  // namespace

extern "C" {

PLATFORM_API INT_PTR WINAPI DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                            DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  // A numeric name is an integer below 65536 carried in the pointer: MAKEINTRESOURCEW(101) arrives
  // as the pointer value 101. It must not be read as a string.
  if (!IS_INTRESOURCE(lpTemplateName)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND_WINDOW);  // templates are known by number only
    return -1;
  }
  const host::ResourceTable* table = host::FindResourceTable(hInstance);
  // A module with no resource table and a table without this dialog both end as a null resource,
  // so one error path serves them.
  const host::DialogResource* resource =
      table == nullptr ? nullptr : host::FindDialog(table, static_cast<int>(reinterpret_cast<ULONG_PTR>(lpTemplateName)));
  if (resource == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND_WINDOW);
    return -1;
  }
  return window::RunModal(hInstance, *resource, hWndParent, lpDialogFunc, dwInitParam);
}

// Ending a dialog just marks it: the flag and the result are stored and control returns at once,
// so a dialog procedure can call this and carry on. Nothing is torn down here, and a second call
// overwrites the first result.
PLATFORM_API BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult) {
  if (!IsDialogHandle(hDlg)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  Dialog* dialog = DialogOf(hDlg);
  dialog->ended = true;
  dialog->result = nResult;
  return TRUE;
}

PLATFORM_API HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem) {
  Control* control = Item(hDlg, nIDDlgItem);
  if (control == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return control->hwnd;
}

// A dialog's own handle gives 0 just as an unknown one does, since neither resolves to a control.
PLATFORM_API int WINAPI GetDlgCtrlID(HWND hWnd) {
  Control* control = ControlOf(hWnd);
  return control == nullptr ? 0 : control->id;
}

// The handler's result goes back to the caller, unlike PostMessageW, which queues the message.
// DialogOf answers for control handles too, so ControlOf has to be asked before the message may go
// to the dialog itself.
PLATFORM_API LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  Dialog* dialog = DialogOf(hWnd);
  if (dialog == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  Control* control = ControlOf(hWnd);
  if (control != nullptr) return window::ControlMessage(dialog, control, Msg, wParam, lParam);
  return window::DeliverToDialog(dialog, Msg, wParam, lParam);
}

PLATFORM_API LRESULT WINAPI SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam,
                                                LPARAM lParam) {
  Control* control = Item(hDlg, nIDDlgItem);
  if (control == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return window::ControlMessage(DialogOf(hDlg), control, Msg, wParam, lParam);
}

PLATFORM_API BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  Dialog* dialog = DialogOf(hWnd);
  if (dialog == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The queue has its own lock, so that a push cannot collide with other users of the queue that
  // take it. The entry keeps the handle as given, so a message for a control can still be told
  // from one for its dialog.
  std::lock_guard<std::mutex> lock(dialog->postedMutex);
  dialog->posted.push_back(window::Posted{hWnd, Msg, wParam, lParam});
  return TRUE;
}

PLATFORM_API BOOL WINAPI SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString) {
  Control* control = Item(hDlg, nIDDlgItem);
  if (control == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // A null string clears the text, so it becomes an empty one first. The change goes through
  // WM_SETTEXT and not straight into control->text, which leaves the control's handling of that
  // message in charge.
  window::ControlMessage(DialogOf(hDlg), control, WM_SETTEXT, 0,
                         reinterpret_cast<LPARAM>(lpString == nullptr ? WSTR("") : lpString));
  return TRUE;
}

PLATFORM_API UINT WINAPI GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax) {
  Control* control = Item(hDlg, nIDDlgItem);
  if (control == nullptr || lpString == nullptr || cchMax <= 0) {
    // The buffer is made an empty string whenever it has room for one character, so a caller that
    // ignores the 0 does not read stale text.
    if (lpString != nullptr && cchMax > 0) lpString[0] = 0;
    return 0;
  }
  // WM_GETTEXT takes the size in wParam and the buffer in lParam. cchMax is positive by now, so
  // the cast to an unsigned type cannot wrap.
  return static_cast<UINT>(window::ControlMessage(DialogOf(hDlg), control, WM_GETTEXT,
                                                  static_cast<WPARAM>(cchMax), reinterpret_cast<LPARAM>(lpString)));
}

PLATFORM_API BOOL WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
  // The same 32 bits print differently by sign: 0xFFFFFFFF becomes "-1" when bSigned is set and
  // "4294967295" when it is not.
  std::string digits = bSigned ? std::to_string(static_cast<int>(uValue)) : std::to_string(uValue);
  // to_string yields ASCII digits and perhaps a minus, so widening char by char gives valid
  // UTF-16.
  std::u16string text(digits.begin(), digits.end());
  return SetDlgItemTextW(hDlg, nIDDlgItem, text.c_str());
}

PLATFORM_API UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned) {
  // The flag is cleared first and set just before the final return, so each early return reports
  // failure through it. The return value alone cannot, because a field that holds "0" gives 0 as
  // well.
  if (lpTranslated != nullptr) *lpTranslated = FALSE;
  Control* control = Item(hDlg, nIDDlgItem);
  if (control == nullptr) return 0;
  std::string text;
  for (char16_t c : control->text) {
    // strtoll reads plain chars, so a character beyond ASCII fails the whole field instead of
    // being cut down to some other char.
    if (c > 0x7F) return 0;
    text.push_back(static_cast<char>(c));
  }
  std::size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return 0;
  char* end = nullptr;
  // Base 10 keeps leading zeros decimal, so "010" is 10. A number too long for long long comes
  // back as the limit of that type, which the range checks below still refuse.
  long long value = std::strtoll(text.c_str() + start, &end, 10);
  while (end != nullptr && *end == ' ') ++end;
  // With the trailing spaces passed over, the number must reach the end of the text: " 12 " gives
  // 12, while "12a" stops at the a and fails. If no digits were read, end is still at the first
  // non-space character.
  if (end == text.c_str() + start || (end != nullptr && *end != '\0')) return 0;
  // long long holds both 32-bit ranges, so the limits are tested before narrowing: 4294967295
  // passes as unsigned and fails as signed, and -1 the other way round.
  if (!bSigned && (value < 0 || value > 0xFFFFFFFFLL)) return 0;
  if (bSigned && (value < INT32_MIN || value > INT32_MAX)) return 0;
  if (lpTranslated != nullptr) *lpTranslated = TRUE;
  // A negative number goes back as its bit pattern: -5 returns 0xFFFFFFFB, which the caller casts
  // to int.
  return static_cast<UINT>(value);
}

PLATFORM_API BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
  Control* control = Item(hDlg, nIDButton);
  if (control == nullptr) return FALSE;
  // The state is written straight to the field, so the dialog procedure hears nothing of it.
  control->check = static_cast<int>(uCheck);
  return TRUE;
}

PLATFORM_API UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton) {
  Control* control = Item(hDlg, nIDButton);
  return control == nullptr ? 0 : static_cast<UINT>(control->check);
}

PLATFORM_API BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  Dialog* dialog = DialogOf(hDlg);
  if (dialog == nullptr) return FALSE;
  for (Control& control : dialog->controls) {
    // One pass sets the chosen button and clears the rest of the range. With 10, 12 and 11,
    // control 11 is checked and 10 and 12 are cleared; ids outside the range keep their state. A
    // chosen id outside the range leaves the whole range clear.
    if (control.id >= nIDFirstButton && control.id <= nIDLastButton) {
      control.check = control.id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED;
    }
  }
  return TRUE;
}

PLATFORM_API BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) {
  Control* control = ControlOf(hWnd);
  if (control == nullptr) return FALSE;
  // The return value tells the earlier state and not success, so it has to be read before the next
  // line overwrites it.
  bool wasDisabled = !control->enabled;
  control->enabled = bEnable != FALSE;
  return wasDisabled ? TRUE : FALSE;
}

PLATFORM_API BOOL WINAPI IsWindowEnabled(HWND hWnd) {
  Control* control = ControlOf(hWnd);
  if (control != nullptr) return control->enabled ? TRUE : FALSE;
  // A dialog's enabled state is not tracked here, so its own handle counts as enabled.
  return IsDialogHandle(hWnd) ? TRUE : FALSE;
}

PLATFORM_API BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
  Control* control = ControlOf(hWnd);
  if (control == nullptr) return FALSE;
  bool wasVisible = control->visible;
  // Every command but SW_HIDE counts as showing. A dialog's own handle finds no control and
  // returned FALSE above, with nothing changed.
  control->visible = nCmdShow != SW_HIDE;
  return wasVisible ? TRUE : FALSE;
}

PLATFORM_API BOOL WINAPI IsWindowVisible(HWND hWnd) {
  Control* control = ControlOf(hWnd);
  if (control != nullptr) return control->visible ? TRUE : FALSE;
  return IsDialogHandle(hWnd) ? TRUE : FALSE;
}

// Control handles count as windows too, since DialogOf resolves both.
PLATFORM_API BOOL WINAPI IsWindow(HWND hWnd) { return DialogOf(hWnd) != nullptr ? TRUE : FALSE; }

PLATFORM_API BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
  Dialog* dialog = DialogOf(hWnd);
  if (dialog == nullptr) return FALSE;
  Control* control = ControlOf(hWnd);
  if (control != nullptr) {
    window::ControlMessage(dialog, control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString == nullptr ? WSTR("") : lpString));
  } else {
    // The dialog's caption is assigned directly; no WM_SETTEXT reaches its procedure.
    dialog->caption = lpString == nullptr ? WSTR("") : lpString;
  }
  return TRUE;
}

PLATFORM_API int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
  Dialog* dialog = DialogOf(hWnd);
  if (dialog == nullptr || lpString == nullptr || nMaxCount <= 0) return 0;
  Control* control = ControlOf(hWnd);
  const std::u16string& text = control != nullptr ? control->text : dialog->caption;
  // One place is kept for the terminator: a text of 5 characters with nMaxCount 4 copies 3 and
  // returns 3. With nMaxCount 1 just the terminator is written.
  std::size_t count = std::min<std::size_t>(text.size(), static_cast<std::size_t>(nMaxCount) - 1);
  std::memcpy(lpString, text.data(), count * sizeof(WCHAR));
  lpString[count] = 0;
  return static_cast<int>(count);
}

PLATFORM_API HWND WINAPI SetFocus(HWND hWnd) {
  Dialog* dialog = DialogOf(hWnd);
  if (dialog == nullptr) return nullptr;
  // The old focus must be read before MoveFocus can change it. For the dialog's own handle
  // ControlOf gives null, the same argument DialogSession::Leave passes.
  HWND previous = dialog->focus;
  window::MoveFocus(dialog, ControlOf(hWnd));
  return previous;
}

PLATFORM_API HWND WINAPI GetFocus(void) {
  Dialog* dialog = window::ActiveModal();
  return dialog == nullptr ? nullptr : dialog->focus;
}

PLATFORM_API HWND WINAPI GetParent(HWND hWnd) {
  Dialog* dialog = DialogOf(hWnd);
  if (dialog == nullptr) return nullptr;
  // A control's parent is its dialog; a dialog's parent is its owner, which may be null.
  return ControlOf(hWnd) != nullptr ? dialog->hwnd : dialog->owner;
}

PLATFORM_API HWND WINAPI GetActiveWindow(void) {
  Dialog* dialog = window::ActiveModal();
  return dialog == nullptr ? nullptr : dialog->hwnd;
}

PLATFORM_API BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
  Dialog* dialog = DialogOf(hWnd);
  if (dialog == nullptr) return FALSE;
  dialog->invalid = true;
  // lpRect plays no part, as the dialog is marked as a whole. The erase wish is added to the
  // earlier one, so a later call with bErase FALSE cannot cancel it.
  dialog->erase = dialog->erase || bErase != FALSE;
  return TRUE;
}

PLATFORM_API BOOL WINAPI UpdateWindow(HWND hWnd) {
  Dialog* dialog = DialogOf(hWnd);
  if (dialog == nullptr) return FALSE;
  // BeginPaint sets painting and EndPaint clears it, so a call made in between does not start a
  // second WM_PAINT inside the first.
  if (dialog->invalid && !dialog->painting) {
    // The mark is cleared before the procedure runs. An InvalidateRect made after BeginPaint then
    // stays set for the next update instead of being wiped on return.
    dialog->invalid = false;
    window::CallDialogProc(dialog, WM_PAINT, 0, 0);
    dialog->erase = false;
  }
  return TRUE;
}

PLATFORM_API BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
  Dialog* dialog = DialogOf(hWnd);
  if (dialog == nullptr || lpRect == nullptr) {
    SetLastError(dialog == nullptr ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A control's rectangle is relative to its dialog, and the dialog itself sits at the origin, so
  // its own rectangle starts at 0, 0.
  Control* control = ControlOf(hWnd);
  *lpRect = control != nullptr ? control->rect : RECT{0, 0, dialog->width, dialog->height};
  return TRUE;
}

PLATFORM_API BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
  // A failure passes through with the error code GetWindowRect has set. On success the rectangle
  // is moved to the origin: a control from 10, 20 to 60, 34 gives 0, 0, 50, 14.
  if (!GetWindowRect(hWnd, lpRect)) return FALSE;
  *lpRect = RECT{0, 0, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top};
  return TRUE;
}

// Screen coordinates are the dialog's client coordinates: a control's client origin is its top left.
PLATFORM_API BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
  RECT rect{};
  if (lpPoint == nullptr || !GetWindowRect(hWnd, &rect)) return FALSE;
  // For a control whose left edge is at 30, x 5 becomes 35. A dialog's own rectangle starts at 0,
  // 0, so its points do not move.
  lpPoint->x += rect.left;
  lpPoint->y += rect.top;
  return TRUE;
}

PLATFORM_API BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
  RECT rect{};
  if (lpPoint == nullptr || !GetWindowRect(hWnd, &rect)) return FALSE;
  lpPoint->x -= rect.left;
  lpPoint->y -= rect.top;
  return TRUE;
}

PLATFORM_API int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints) {
  // A null window is the screen, whose coordinates are the dialog's client coordinates.
  RECT from{};
  RECT to{};
  // Both windows are resolved before a point is touched, so a failure leaves the array as it was.
  // A null handle skips the lookup and keeps its zero rectangle.
  if ((hWndFrom != nullptr && !GetWindowRect(hWndFrom, &from)) || (hWndTo != nullptr && !GetWindowRect(hWndTo, &to))) {
    return 0;
  }
  // Going from a control at left 30 to one at left 10 adds 20 to each x.
  LONG dx = from.left - to.left;
  LONG dy = from.top - to.top;
  for (UINT i = 0; lpPoints != nullptr && i < cPoints; ++i) {
    lpPoints[i].x += dx;
    lpPoints[i].y += dy;
  }
  // The offsets go back packed, dx in the low word and dy in the high one: 20 and -3 give
  // 0xFFFD0014. A 0 can mean failure or windows with the same origin.
  return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

PLATFORM_API BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect) {
  // A control's handle would resolve to a dialog too, but only the dialog's own handle is
  // accepted.
  if (lpRect == nullptr || !IsDialogHandle(hDlg)) return FALSE;
  *lpRect = window::DialogRectToPixels(*lpRect);
  return TRUE;
}

}  // extern "C"
