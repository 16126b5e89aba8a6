// What each kind of control does with the messages sent to it.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/window/window_objects.h"
#include "win/dialog.h"

namespace window {
namespace {

// The capacity includes the terminator, the result does not: "hello" with a capacity of 4 copies
// "hel" and returns 3.
LRESULT CopyText(const std::u16string& text, WPARAM capacity, LPARAM buffer) {
  if (buffer == 0 || capacity == 0) return 0;
  auto* out = reinterpret_cast<WCHAR*>(buffer);
  std::size_t count = std::min<std::size_t>(text.size(), capacity - 1);
  std::memcpy(out, text.data(), count * sizeof(WCHAR));
  out[count] = 0;
  return static_cast<LRESULT>(count);
}

// A null pointer counts as empty text, so WM_SETTEXT with 0 clears the control.
std::u16string TextOf(LPARAM lParam) {
  const auto* text = reinterpret_cast<const WCHAR*>(lParam);
  return text == nullptr ? std::u16string() : std::u16string(text);
}

// Accepts the ends in either order, because an up-down range may run from 100 down to 0 and
// std::clamp requires low <= high.
int Clamp(int value, int a, int b) {
  int low = std::min(a, b);
  int high = std::max(a, b);
  return std::clamp(value, low, high);
}

// BM_SETCHECK only stores the state, while BM_CLICK goes through ClickControl and so also toggles
// automatic buttons and notifies the dialog.
LRESULT ButtonMessage(Dialog* dialog, Control* control, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case BM_GETCHECK: return control->check;
    case BM_SETCHECK: control->check = static_cast<int>(wParam); return 0;
    case BM_GETSTATE: return control->check;
    case BM_CLICK: ClickControl(dialog, control); return 0;
    default: return 0;
  }
}

// Serves both combo boxes and lists. The vectors entries and entryData run in parallel, so each
// insertion or removal must touch both; selection is an index into them, or -1 for none.
LRESULT ComboMessage(Control* control, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto count = static_cast<int>(control->entries.size());
  // Goes through the signed type so that an index of -1 arrives as negative.
  auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
  switch (msg) {
    case CB_ADDSTRING:
      control->entries.push_back(TextOf(lParam));
      control->entryData.push_back(0);
      // The count was taken before the insertion, so it is the index of the new entry.
      return count;
    case CB_INSERTSTRING: {
      // A negative index or one past the end appends.
      int at = index < 0 || index > count ? count : index;
      control->entries.insert(control->entries.begin() + at, TextOf(lParam));
      control->entryData.insert(control->entryData.begin() + at, 0);
      // Keeps the same entry selected when one is inserted at or before it: selection 2 becomes 3
      // after an insertion at 1. With no selection, -1 is never >= at.
      if (control->selection >= at) ++control->selection;
      return at;
    }
    case CB_DELETESTRING:
      if (index < 0 || index >= count) return CB_ERR;
      control->entries.erase(control->entries.begin() + index);
      control->entryData.erase(control->entryData.begin() + index);
      // Removing the selected entry leaves none selected; removing an earlier one moves the index
      // down with its entry.
      if (control->selection == index) {
        control->selection = -1;
      } else if (control->selection > index) {
        --control->selection;
      }
      return count - 1;
    case CB_GETCOUNT: return count;
    case CB_GETCURSEL: return control->selection;
    case CB_SETCURSEL:
      // An index out of range, -1 included, clears the selection and still returns CB_ERR. Setting
      // the selection this way does not notify the dialog.
      if (index < 0 || index >= count) {
        control->selection = -1;
        return CB_ERR;
      }
      control->selection = index;
      return index;
    case CB_GETLBTEXT:
      if (index < 0 || index >= count || lParam == 0) return CB_ERR;
      {
        const std::u16string& text = control->entries[static_cast<std::size_t>(index)];
        auto* out = reinterpret_cast<WCHAR*>(lParam);
        // The message carries no capacity, so the caller's buffer must have room for
        // CB_GETLBTEXTLEN characters plus the terminator.
        std::memcpy(out, text.data(), text.size() * sizeof(WCHAR));
        out[text.size()] = 0;
        return static_cast<LRESULT>(text.size());
      }
    case CB_GETLBTEXTLEN:
      if (index < 0 || index >= count) return CB_ERR;
      return static_cast<LRESULT>(control->entries[static_cast<std::size_t>(index)].size());
    case CB_RESETCONTENT:
      control->entries.clear();
      control->entryData.clear();
      control->selection = -1;
      return CB_OKAY;
    case CB_FINDSTRINGEXACT: {
      std::u16string wanted = TextOf(lParam);
      // The search starts after the given index: -1 begins at the first entry, and passing the
      // last hit finds the next duplicate.
      for (int i = std::max(0, index + 1); i < count; ++i) {
        if (control->entries[static_cast<std::size_t>(i)] == wanted) return i;
      }
      return CB_ERR;
    }
    case CB_GETITEMDATA:
      if (index < 0 || index >= count) return CB_ERR;
      return control->entryData[static_cast<std::size_t>(index)];
    case CB_SETITEMDATA:
      if (index < 0 || index >= count) return CB_ERR;
      control->entryData[static_cast<std::size_t>(index)] = lParam;
      return CB_OKAY;
    default: return 0;
  }
}

// Each change of the range clamps the position again, so it stays between the two ends.
LRESULT TrackbarMessage(Control* control, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto value = static_cast<int>(static_cast<LONG>(lParam));
  switch (msg) {
    case TBM_GETPOS: return control->position;
    case TBM_GETRANGEMIN: return control->minimum;
    case TBM_GETRANGEMAX: return control->maximum;
    case TBM_SETPOS: control->position = Clamp(value, control->minimum, control->maximum); return 0;
    case TBM_SETRANGE:
      // The SHORT casts keep the sign of each half: 0x0064FFF6 sets the range from -10 to 100.
      control->minimum = static_cast<SHORT>(LOWORD(lParam));
      control->maximum = static_cast<SHORT>(HIWORD(lParam));
      control->position = Clamp(control->position, control->minimum, control->maximum);
      return 0;
    case TBM_SETRANGEMIN:
      control->minimum = value;
      control->position = Clamp(control->position, control->minimum, control->maximum);
      return 0;
    case TBM_SETRANGEMAX:
      control->maximum = value;
      control->position = Clamp(control->position, control->minimum, control->maximum);
      return 0;
    case TBM_SETTIC:
      // A tic outside the current range is refused and not stored.
      if (value < control->minimum || value > control->maximum) return FALSE;
      control->tics.push_back(value);
      return TRUE;
    case TBM_GETTIC: {
      auto index = static_cast<std::size_t>(wParam);
      return index < control->tics.size() ? control->tics[index] : -1;
    }
    case TBM_CLEARTICS: control->tics.clear(); return 0;
    case TBM_GETNUMTICS: return static_cast<LRESULT>(control->tics.size() + 2);  // the two ends count
    default: return 0;
  }
}

LRESULT UpDownMessage(Dialog* dialog, Control* control, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case UDM_SETRANGE:
      // The maximum is in the low word here, the reverse of TBM_SETRANGE. Changing the range
      // leaves the position alone until SetUpDownPosition next clamps it.
      control->maximum = static_cast<SHORT>(LOWORD(lParam));
      control->minimum = static_cast<SHORT>(HIWORD(lParam));
      return 0;
    case UDM_GETRANGE:
      return MAKELONG(static_cast<WORD>(control->maximum), static_cast<WORD>(control->minimum));
    case UDM_SETRANGE32:
      control->minimum = static_cast<int>(static_cast<INT_PTR>(wParam));
      control->maximum = static_cast<int>(lParam);
      return 0;
    case UDM_GETRANGE32:
      if (wParam != 0) *reinterpret_cast<int*>(wParam) = control->minimum;
      if (lParam != 0) *reinterpret_cast<int*>(lParam) = control->maximum;
      return 0;
    case UDM_SETPOS: {
      // Saved first, because setting the position overwrites it and may run the dialog procedure
      // through the buddy.
      int old = control->position;
      SetUpDownPosition(dialog, control, static_cast<SHORT>(LOWORD(lParam)));
      return old;
    }
    case UDM_SETPOS32: {
      int old = control->position;
      SetUpDownPosition(dialog, control, static_cast<int>(lParam));
      return old;
    }
    // Only the low 16 bits of the position fit here, with a high word of 0 for no error;
    // UDM_GETPOS32 returns all of it.
    case UDM_GETPOS: return MAKELONG(static_cast<WORD>(control->position), 0);
    case UDM_GETPOS32:
      if (lParam != 0) *reinterpret_cast<BOOL*>(lParam) = FALSE;
      return control->position;
    case UDM_SETBUDDY: {
      HWND old = control->buddy;
      // Only records the buddy. Its text is first written when the position is next set.
      control->buddy = reinterpret_cast<HWND>(wParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(control->buddy);
    default: return 0;
  }
}

LRESULT EditMessage(Control* control, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    // A limit of 0 asks for the largest one. The limit is stored for EM_GETLIMITTEXT; WM_SETTEXT
    // does not cut its text to it.
    case EM_LIMITTEXT: control->limit = wParam == 0 ? 0x7FFFFFFE : static_cast<std::size_t>(wParam); return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(control->limit);
    case EM_SETREADONLY:
      if (wParam != 0) {
        control->style |= ES_READONLY;
      } else {
        control->style &= ~static_cast<DWORD>(ES_READONLY);
      }
      return TRUE;
    case EM_SETSEL: return 0;
    case EM_GETSEL: return MAKELONG(0, static_cast<WORD>(control->text.size()));
    default: return 0;
  }
}

}  // namespace

// Packs the control id into the low word and the notification code into the high word, with the
// control's window as lParam.
void NotifyParent(Dialog* dialog, const Control& control, int code) {
  CallDialogProc(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(control.id), static_cast<WORD>(code)),
                 reinterpret_cast<LPARAM>(control.hwnd));
}

// The position is stored before the buddy is told. An edit buddy answers WM_SETTEXT with EN_UPDATE
// and EN_CHANGE, so the dialog procedure can run inside this call and already finds the new
// position. It can also re-enter here if it sets the position itself.
void SetUpDownPosition(Dialog* dialog, Control* control, int position) {
  control->position = Clamp(position, control->minimum, control->maximum);
  if ((control->style & UDS_SETBUDDYINT) != 0 && control->buddy != nullptr) {
    Control* buddy = ControlOf(control->buddy);
    if (buddy != nullptr) {
      std::string digits = std::to_string(control->position);
      // The temporary string lives until this call returns, which is enough because WM_SETTEXT
      // copies the text. Digits and the minus sign are ASCII, so widening char by char is exact.
      ControlMessage(dialog, buddy, WM_SETTEXT, 0,
                     reinterpret_cast<LPARAM>(std::u16string(digits.begin(), digits.end()).c_str()));
    }
  }
}

// Text messages are answered alike for every kind of control before the kind chooses a handler.
// Kinds without a handler return 0.
LRESULT ControlMessage(Dialog* dialog, Control* control, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETTEXT:
      // Stored before the notifications, so a handler that asks for the text gets the new one.
      control->text = TextOf(lParam);
      if (control->kind == ControlKind::Edit) {
        // Edits report programmatic changes too, as they do on screen.
        NotifyParent(dialog, *control, EN_UPDATE);
        NotifyParent(dialog, *control, EN_CHANGE);
      }
      return TRUE;
    case WM_GETTEXT: return CopyText(control->text, wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(control->text.size());
    default: break;
  }
  switch (control->kind) {
    case ControlKind::Button:
    case ControlKind::DefButton:
    case ControlKind::CheckBox:
    case ControlKind::Radio: return ButtonMessage(dialog, control, msg, wParam, lParam);
    case ControlKind::Combo:
    case ControlKind::List: return ComboMessage(control, msg, wParam, lParam);
    case ControlKind::Trackbar: return TrackbarMessage(control, msg, wParam, lParam);
    case ControlKind::UpDown: return UpDownMessage(dialog, control, msg, wParam, lParam);
    case ControlKind::Edit: return EditMessage(control, msg, wParam, lParam);
    default: return 0;
  }
}

// The new state is in place before BN_CLICKED goes out, so the handler reads the result of the
// click. Buttons without autoButton keep their state, and changing it is left to the dialog
// procedure.
bool ClickControl(Dialog* dialog, Control* control) {
  if (control->kind == ControlKind::CheckBox && control->autoButton) {
    // Any state other than checked, such as indeterminate, becomes checked.
    control->check = control->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
  } else if (control->kind == ControlKind::Radio && control->autoButton) {
    // The radio buttons of one group run from a WS_GROUP control to the next.
    auto index = static_cast<std::size_t>(control - dialog->controls.data());
    // The index comes from pointer arithmetic, so the control must be an element of
    // dialog->controls. The walk back stops at a WS_GROUP control, which may be the clicked one
    // itself, or at the first control.
    std::size_t first = index;
    while (first > 0 && (dialog->controls[first].style & WS_GROUP) == 0) --first;
    for (std::size_t i = first; i < dialog->controls.size(); ++i) {
      // The first control usually carries WS_GROUP itself, so only a later one ends the group.
      // With WS_GROUP on 3 and 7, a click on 5 clears the automatic radio buttons among 3 to 6 and
      // then checks 5.
      if (i != first && (dialog->controls[i].style & WS_GROUP) != 0) break;
      if (dialog->controls[i].kind == ControlKind::Radio && dialog->controls[i].autoButton) {
        dialog->controls[i].check = BST_UNCHECKED;
      }
    }
    control->check = BST_CHECKED;
  }
  NotifyParent(dialog, *control, BN_CLICKED);
  return true;
}

// Moves the focus, or clears it when control is null. Only edits and combo boxes report it, the
// one losing the focus before the one gaining it.
void MoveFocus(Dialog* dialog, Control* control) {
  HWND next = control == nullptr ? nullptr : control->hwnd;
  if (dialog->focus == next) return;
  Control* previous = ControlOf(dialog->focus);
  // Set before any notification, so a handler sees the new focus, and moving it to the same
  // control again from there returns at once.
  dialog->focus = next;
  if (previous != nullptr) {
    if (previous->kind == ControlKind::Edit) NotifyParent(dialog, *previous, EN_KILLFOCUS);
    if (previous->kind == ControlKind::Combo) NotifyParent(dialog, *previous, CBN_KILLFOCUS);
  }
  if (control != nullptr) {
    if (control->kind == ControlKind::Edit) NotifyParent(dialog, *control, EN_SETFOCUS);
    if (control->kind == ControlKind::Combo) NotifyParent(dialog, *control, CBN_SETFOCUS);
  }
}

}  // namespace window
