/*
 * Runs the varnish area dialogs through one procedure whose control ids, type looks and ranges
 * come from the kind. Edits go straight into the settings being edited, through the pointers the
 * kind's fields function returns; per window, just a preview rectangle and a changed flag are
 * kept. WM_INITDIALOG creates that entry and must come first, since messages for a window without
 * one are declined. From the procedure, control passes to a handler for the type, file, coordinate
 * or painting, and a change to the record is followed by invalidating the preview.
 */
#include "ui/settings/area_dialog.h"

#include <algorithm>
#include <map>
#include <string>

#include "ui/dialog_conventions.h"
#include "ui/message_box.h"
#include "ui/settings/document_sheet.h"
#include "ui/settings/picture_files.h"
#include "ui/string_ids.h"
#include "win/commdlg.h"
#include "win/gdi.h"
#include "win/paint.h"
#include "win/user.h"
#include "common/wide_string.h"

namespace cardprops {
namespace {

constexpr DWORD kHorizontalUpDownMax = kCardWidth - 1;
// Four digits hold any coordinate up to the card width of 1024.
constexpr int kCoordinateChars = 4;
constexpr DWORD kFileDialogChars = 260;  // 259 characters and the terminator
constexpr WORD kFallbackType = 0;        // full varnish, where a bitmap type has no bitmap

struct OpenAreaDialog {
  bool changed = false;
  RECT preview{};
};

// Keyed by window handle. References to an entry stay valid while other dialogs add or remove
// theirs.
std::map<HWND, OpenAreaDialog>& OpenDialogs() {
  static std::map<HWND, OpenAreaDialog> open;
  return open;
}

// The scan stops at the buffer's last character, so a path without a terminator is still read
// within bounds.
card::WideString PathOf(const AreaFields& f) {
  std::size_t length = 0;
  while (length < card::kBitmapPathChars - 1 && f.bitmapPath[length] != 0) ++length;
  return card::WideString(f.bitmapPath, length);
}

// Zeroing the whole buffer first leaves no tail of a longer earlier path and supplies the
// terminator. The new path must be shorter than the buffer; ChooseBitmap checks this before
// calling.
void StorePath(const AreaFields& f, const card::WideString& path) {
  std::fill(f.bitmapPath, f.bitmapPath + card::kBitmapPathChars, WCHAR{0});
  std::copy(path.begin(), path.end(), f.bitmapPath);
}

// A copy of the four values: later writes to the record do not reach it.
CardArea AreaOf(const AreaFields& f) {
  return CardArea{{*f.side[kAreaLeft], *f.side[kAreaTop], *f.side[kAreaRight], *f.side[kAreaBottom]}};
}

// The settings may hold a type this kind does not have; it maps to Unknown instead of indexing
// past the table. typeCount must therefore not exceed kMostAreaTypes.
AreaLook LookOf(const AreaDialogKind& kind, WORD type) {
  return type < kind.typeCount ? kind.looks[type] : AreaLook::Unknown;
}

// These two looks are the ones drawn from the record's own rectangle, so this decides whether the
// coordinate controls are enabled and whether typed values are taken.
bool IsSelectedAreaType(const AreaDialogKind& kind, WORD type) {
  AreaLook look = LookOf(kind, type);
  return look == AreaLook::SelectedBlack || look == AreaLook::SelectedWhite;
}

void EnableControl(HWND dialog, int id, bool enabled) { EnableWindow(GetDlgItem(dialog, id), enabled ? TRUE : FALSE); }

void ShowControlsFor(const AreaDialogKind& kind, HWND dialog, WORD type) {
  const AreaControlIds& ids = kind.ids;
  bool area = IsSelectedAreaType(kind, type);
  for (int i = 0; i < 4; ++i) {
    EnableControl(dialog, ids.edits[i], area);
    EnableControl(dialog, ids.labels[i], area);
    EnableControl(dialog, ids.upDowns[i], area);
  }
  // Tested apart from the rectangle: a type that is neither a selected area nor the bitmap
  // disables both sets of controls.
  bool bitmap = type == kind.bitmapType;
  EnableControl(dialog, ids.bitmapGroup, bitmap);
  EnableControl(dialog, ids.browse, bitmap);
  EnableControl(dialog, ids.path, bitmap);
}

void RedrawPreview(HWND dialog) {
  auto it = OpenDialogs().find(dialog);
  if (it != OpenDialogs().end()) InvalidateRect(dialog, &it->second.preview, FALSE);
}

// Edit and up-down are set together because an arrow click counts from the up-down's own position,
// which would otherwise lag behind a typed value.
void ShowCoordinate(const AreaDialogKind& kind, HWND dialog, int side, DWORD value) {
  SetDlgItemInt(dialog, kind.ids.edits[side], static_cast<UINT>(value), FALSE);
  SendDlgItemMessageW(dialog, kind.ids.upDowns[side], UDM_SETPOS32, 0, static_cast<LPARAM>(value));
}

void Initialise(const AreaDialogKind& kind, HWND dialog, const AreaFields& f) {
  const AreaControlIds& ids = kind.ids;
  CheckDlgButton(dialog, ids.rotate, *f.rotate180 != 0 ? BST_CHECKED : BST_UNCHECKED);
  for (int i = 0; i < 4; ++i) {
    DWORD high = i == kAreaTop || i == kAreaBottom ? kind.verticalUpDownMax : kHorizontalUpDownMax;
    SendDlgItemMessageW(dialog, ids.edits[i], EM_LIMITTEXT, kCoordinateChars, 0);
    // The range must be set before ShowCoordinate sets the position, because the up-down limits a
    // position to its current range.
    SendDlgItemMessageW(dialog, ids.upDowns[i], UDM_SETRANGE32, 0, static_cast<LPARAM>(high));
    ShowCoordinate(kind, dialog, i, *f.side[i]);
  }
  SendDlgItemMessageW(dialog, ids.typeList, CB_RESETCONTENT, 0, 0);
  // Entries are added in type order because the list index is used as the type number, here and in
  // TypeChosen. A list box style that sorts would break this.
  for (WORD t = 0; t < kind.typeCount; ++t) {
    card::WideString entry = LoadText(kind.firstTypeString + t);
    SendDlgItemMessageW(dialog, ids.typeList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
  }
  // A type beyond the last entry leaves the list without a selection.
  SendDlgItemMessageW(dialog, ids.typeList, CB_SETCURSEL, *f.type, 0);
  ShowControlsFor(kind, dialog, *f.type);
  card::WideString path = PathOf(f);
  if (!path.empty()) SetDlgItemTextW(dialog, ids.path, path.c_str());

  RECT group{};
  GetWindowRect(GetDlgItem(dialog, ids.preview), &group);
  // This creates the window's entry. Notifications the controls sent during the set-up above found
  // none and were declined, so they could not alter the record.
  OpenAreaDialog& open = OpenDialogs()[dialog];
  open.preview = PreviewRectInGroup(group);
  open.changed = false;
  RedrawPreview(dialog);
}

// The file dialog until the user chooses a one-bit bitmap whose path fits the record, or gives up.
bool ChooseBitmap(const AreaDialogKind& kind, HWND dialog, const AreaFields& f) {
  // The loop repeats after a refused file. Cancelling or an unreadable file ends it with false,
  // and the record keeps its old path because storing comes after the checks.
  for (;;) {
    WCHAR file[kFileDialogChars] = {};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = dialog;
    // The filter is a list of pairs ended by two zero characters; the literal's own terminator is
    // the second.
    ofn.lpstrFilter = WSTR("Bitmap FIles(*.bmp)\0*.bmp\0");
    ofn.lpstrFile = file;
    ofn.nMaxFile = kFileDialogChars;
    ofn.lpstrDefExt = WSTR("bmp");
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (!GetOpenFileNameW(&ofn)) return false;
    card::WideString path(file);
    BitmapCheck check = CheckOneBitBitmap(path);
    if (check == BitmapCheck::Unreadable) return false;
    if (check == BitmapCheck::NotOneBit) {
      ShowMessage(kStringCaption, text::kBitmapNotMonochrome, MB_OK | MB_ICONERROR);
      continue;
    }
    // A path cut to fit would name another file: it is refused instead.
    if (path.size() > card::kBitmapPathChars - 1) {
      ShowMessage(kStringCaption, text::kBitmapPathTooLong, MB_OK | MB_ICONERROR);
      continue;
    }
    StorePath(f, path);
    SetDlgItemTextW(dialog, kind.ids.path, path.c_str());
    return true;
  }
}

// Both callers come here only when the record has no path, so the bitmap type is never left
// without a file name by a cancelled choice.
void FallBackFromBitmap(const AreaDialogKind& kind, HWND dialog, const AreaFields& f) {
  *f.type = kFallbackType;
  SendDlgItemMessageW(dialog, kind.ids.typeList, CB_SETCURSEL, kFallbackType, 0);
  ShowControlsFor(kind, dialog, kFallbackType);
}

void TypeChosen(const AreaDialogKind& kind, HWND dialog, const AreaFields& f, OpenAreaDialog& open) {
  LRESULT sel = SendDlgItemMessageW(dialog, kind.ids.typeList, CB_GETCURSEL, 0, 0);
  // No selection is reported as a negative index and changes nothing.
  if (sel < 0 || sel >= kind.typeCount) return;
  WORD type = static_cast<WORD>(sel);
  // The order of the tests matters: a path already in the record is reused without asking, and the
  // file dialog opens only when there is none.
  if (type == kind.bitmapType && PathOf(f).empty() && !ChooseBitmap(kind, dialog, f)) {
    FallBackFromBitmap(kind, dialog, f);
  } else {
    *f.type = type;
    ShowControlsFor(kind, dialog, type);
  }
  open.changed = true;
  RedrawPreview(dialog);
}

void Browse(const AreaDialogKind& kind, HWND dialog, const AreaFields& f, OpenAreaDialog& open) {
  bool chosen = ChooseBitmap(kind, dialog, f);
  // Cancelling while an earlier path is stored still selects the bitmap type with that path.
  if (chosen || !PathOf(f).empty()) {
    *f.type = kind.bitmapType;
    ShowControlsFor(kind, dialog, kind.bitmapType);
    open.changed = true;
    InvalidateRect(dialog, nullptr, TRUE);
  } else {
    FallBackFromBitmap(kind, dialog, f);
    open.changed = true;
    RedrawPreview(dialog);
  }
}

// The checked value becomes the coordinate; a refused one is put back where the user sees it.
void OfferCoordinate(const AreaDialogKind& kind, HWND dialog, const AreaFields& f, OpenAreaDialog& open, int side,
                     DWORD value) {
  // With left 100 and right 200, typing 200 as left is refused because left must stay below right,
  // and the edit shows 100 again.
  if (CoordinateValid(static_cast<AreaSide>(side), value, AreaOf(f))) {
    // Compared before the store, so leaving an edit with its old value does not mark the dialog as
    // changed.
    bool differs = *f.side[side] != value;
    *f.side[side] = value;
    // Shown even when equal, which tidies the typed text: "007" becomes 7.
    ShowCoordinate(kind, dialog, side, value);
    if (differs) {
      open.changed = true;
      RedrawPreview(dialog);
    }
    return;
  }
  ShowCoordinate(kind, dialog, side, *f.side[side]);
  ShowMessage(kStringCaption, text::kInvalidCoordinates, MB_OK | MB_ICONERROR);
}

DWORD TypedNumber(HWND dialog, int edit) {
  WCHAR text[kCoordinateChars + 1] = {};
  GetDlgItemTextW(dialog, edit, text, kCoordinateChars + 1);
  DWORD value = 0;
  // Reading stops at the first character that is not a digit: "12a" gives 12, an empty edit gives
  // 0. Four characters cap the value at 9999, so it cannot overflow.
  for (const WCHAR* c = text; *c >= u'0' && *c <= u'9'; ++c) value = value * 10 + static_cast<DWORD>(*c - u'0');
  return value;
}

// The index found doubles as the AreaSide of the control; -1 means the id is not in the group.
int IndexOf(const std::array<int, 4>& ids, int id) {
  auto it = std::find(ids.begin(), ids.end(), id);
  return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
}

void Paint(const AreaDialogKind& kind, HWND dialog, const AreaFields& f, const OpenAreaDialog& open) {
  PAINTSTRUCT ps{};
  HDC hdc = BeginPaint(dialog, &ps);
  if (hdc != nullptr) {
    // This string must live until the drawing is done, since the drawing takes a pointer into it.
    card::WideString path = PathOf(f);
    AreaDrawing drawing{LookOf(kind, *f.type), *f.rotate180 != 0, AreaOf(f), path.c_str()};
    DrawAreaPreview(hdc, open.preview, drawing);
  }
  EndPaint(dialog, &ps);
}

}  // namespace

INT_PTR AreaDialogProc(const AreaDialogKind& kind, HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  card::CardSettings* settings = EditedSettings();
  if (msg == WM_INITDIALOG) {
    // With no settings to edit, the dialog ends at once and reports no change.
    if (settings == nullptr) {
      EndDialog(dialog, 0);
      return TRUE;
    }
    Initialise(kind, dialog, kind.fields(*settings));
    return TRUE;
  }
  auto it = OpenDialogs().find(dialog);
  if (it == OpenDialogs().end()) return FALSE;
  // Handled before the settings test so the entry goes even when the settings are gone; Windows
  // can reuse the handle for a later window.
  if (msg == WM_DESTROY) {
    OpenDialogs().erase(it);
    return TRUE;
  }
  if (settings == nullptr) return FALSE;
  OpenAreaDialog& open = it->second;
  AreaFields f = kind.fields(*settings);
  // A close box click comes back from here as a posted click on Close and ends the dialog below.
  if (HandleDialogConventions(dialog, msg, wParam)) return TRUE;
  const AreaControlIds& ids = kind.ids;
  switch (msg) {
    case WM_PAINT: Paint(kind, dialog, f, open); return TRUE;
    case WM_VSCROLL: {
      int side = IndexOf(ids.upDowns, GetDlgCtrlID(reinterpret_cast<HWND>(lParam)));
      // SB_ENDSCROLL marks the release of the arrow; the position was already taken from the
      // scroll message before it.
      if (side < 0 || LOWORD(wParam) == SB_ENDSCROLL) return FALSE;
      LRESULT position = SendDlgItemMessageW(dialog, ids.upDowns[side], UDM_GETPOS32, 0, 0);
      open.changed = true;
      // Limited to 0 before the conversion, because -1 would turn into a huge unsigned value.
      OfferCoordinate(kind, dialog, f, open, side, static_cast<DWORD>(std::max<LRESULT>(position, 0)));
      RedrawPreview(dialog);
      return TRUE;
    }
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      int code = HIWORD(wParam);
      int edit = IndexOf(ids.edits, id);
      if (edit >= 0) {
        // Checked on leaving the edit, not on each keystroke: on the way to 500 the user passes 5
        // and 50, which may be invalid beside the other sides.
        if (code == EN_KILLFOCUS && IsSelectedAreaType(kind, *f.type)) {
          OfferCoordinate(kind, dialog, f, open, edit, TypedNumber(dialog, id));
        }
        return TRUE;
      }
      if (id == ids.typeList) {
        if (code == CBN_SELCHANGE) TypeChosen(kind, dialog, f, open);
        return TRUE;
      }
      if (code != BN_CLICKED) return FALSE;
      if (id == ids.rotate) {
        *f.rotate180 = IsDlgButtonChecked(dialog, ids.rotate) == BST_CHECKED ? 1 : 0;
        open.changed = true;
        RedrawPreview(dialog);
        return TRUE;
      }
      if (id == ids.browse) {
        Browse(kind, dialog, f, open);
        return TRUE;
      }
      if (id == kCloseButton) {
        // Nothing is copied or undone here, since the record was written as the user edited; the
        // result just tells the caller whether to expect changes.
        EndDialog(dialog, open.changed ? 1 : 0);
        return TRUE;
      }
      return FALSE;
    }
    default: return FALSE;
  }
}

}  // namespace cardprops
