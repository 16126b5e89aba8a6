/*
 * Runs the hologram varnish dialog and describes its area dialog as data for the shared
 * AreaDialogProc. The controls write straight into the edited settings record, so the test print
 * uses what is on screen without a separate save. A flag collects changes from the check box and
 * the area dialog, and closing turns it into the dialog's result, 1 or 0.
 */
#include "ui/settings/hologram_dialogs.h"

#include "ui/dialog_conventions.h"
#include "ui/message_box.h"
#include "ui/process_state.h"
#include "ui/settings/document_sheet.h"
#include "ui/settings/hologram_test_job.h"
#include "ui/string_ids.h"
#include "ui/tools/head_settings_dialog.h"
#include "win/user.h"

namespace cardprops {
namespace {

constexpr int kAreaButton = 1290;
constexpr int kEnable = 1291;
constexpr int kPrintButton = 1292;
constexpr int kCopies = 1293;
constexpr int kHeadSettingsButton = 1294;

// The overlay area design on the hologram record, whose path lies right after the rectangle.
constexpr AreaControlIds kHologramIds{
    1261,                      // type list
    1240,                      // preview group
    {1275, 1276, 1277, 1278},  // left, top, right, bottom
    {1271, 1273, 1272, 1274},
    {1280, 1281, 1282, 1283},
    1286,
    1279,
    1284,
    1285,
};

// One flag for the whole process, so Initialise has to clear it each time the dialog opens.
bool changedHologram = false;

void Initialise(HWND dialog, const card::CardSettings& s) {
  CheckDlgButton(dialog, kEnable, s.hologramEnabled != 0 ? BST_CHECKED : BST_UNCHECKED);
  EnableWindow(GetDlgItem(dialog, kAreaButton), s.hologramEnabled != 0 ? TRUE : FALSE);
  SetDlgItemInt(dialog, kCopies, s.hologramCopies, FALSE);
  changedHologram = false;
}

void Print(HWND dialog, const card::CardSettings& s) {
  // The copies field takes larger counts into the record, so the limit is applied here: 1500
  // prints, 1501 shows the message and sends nothing.
  if (s.hologramCopies > kMostHologramCopies) {
    ShowMessage(kStringCaption, text::kTooManyHologramCopies, MB_OK | MB_ICONERROR);
    return;
  }
  HWND button = GetDlgItem(dialog, kPrintButton);
  // The button stays off while the jobs are built and sent, and comes back on whatever the
  // outcome, since PrintHologramTest returns no result.
  EnableWindow(button, FALSE);
  PrintHologramTest(dialog, EditedDeviceName(), s);
  EnableWindow(button, TRUE);
  InvalidateRect(dialog, nullptr, TRUE);
}

}  // namespace

// Differs from the overlay kinds in having four types instead of eight and in passing a height one
// less than kCardHeight.
const AreaDialogKind kHologramAreaDialog{
    [](card::CardSettings& s) { return FieldsOf(s.hologramOverlay); },
    text::kHologramTypes,
    4,
    {AreaLook::Black, AreaLook::SelectedBlack, AreaLook::SelectedWhite, AreaLook::Bitmap},
    card::kHologramBitmap,
    kCardHeight - 1,
    kHologramIds,
};

namespace {

INT_PTR CALLBACK HologramAreaDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  return AreaDialogProc(kHologramAreaDialog, dialog, msg, wParam, lParam);
}

}  // namespace

INT_PTR CALLBACK HologramDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  card::CardSettings* s = EditedSettings();
  // Without a record there is nothing to edit: the dialog ends at once with 0, the same result as
  // no change.
  if (s == nullptr) {
    if (msg == WM_INITDIALOG) EndDialog(dialog, 0);
    return msg == WM_INITDIALOG ? TRUE : FALSE;
  }
  if (HandleDialogConventions(dialog, msg, wParam)) return TRUE;
  if (msg == WM_INITDIALOG) {
    Initialise(dialog, *s);
    return TRUE;
  }
  if (msg != WM_COMMAND) return FALSE;
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (id == kCopies) {
    if (code == EN_CHANGE) {
      BOOL number = FALSE;
      UINT copies = GetDlgItemInt(dialog, kCopies, &number, FALSE);
      // An empty or non-numeric field leaves the last good count in the record.
      if (number) s->hologramCopies = static_cast<WORD>(copies & 0xFFFF);
    }
    return TRUE;
  }
  if (code != BN_CLICKED) return FALSE;
  switch (id) {
    case kEnable:
      s->hologramEnabled = IsDlgButtonChecked(dialog, kEnable) == BST_CHECKED ? 1 : 0;
      // The area can be edited only while the varnish is on, the same rule Initialise applies at
      // opening.
      EnableWindow(GetDlgItem(dialog, kAreaButton), s->hologramEnabled != 0 ? TRUE : FALSE);
      changedHologram = true;
      return TRUE;
    case kAreaButton:
      if (DialogBoxParamW(State().dialogModule, MAKEINTRESOURCEW(kHologramAreaTemplate), dialog,
                          HologramAreaDialogProc, 0) == 1) {
        changedHologram = true;
      }
      return TRUE;
    case kPrintButton: Print(dialog, *s); return TRUE;
    case kHeadSettingsButton:
      DialogBoxParamW(State().dialogModule, MAKEINTRESOURCEW(kHeadSettingsTemplate), dialog, HeadSettingsDialogProc,
                      0);
      return TRUE;
    case kCloseButton: EndDialog(dialog, changedHologram ? 1 : 0); return TRUE;
    default: return FALSE;
  }
}

}  // namespace cardprops
