// "Advanced settings": mode, density and the custom-format parameters of each track.
#include "common/ribbon_tables.h"
#include "ui/channel/printer_channel.h"
#include "ui/dialog_conventions.h"
#include "ui/message_box.h"
#include "ui/process_state.h"
#include "ui/string_ids.h"
#include "ui/tools/device_sheet_state.h"
#include "ui/tools/encoder_dialogs.h"
#include "ui/tools/encoder_store.h"
#include "win/user.h"

namespace cardprops {
namespace {

// The code relies on these numbers being consecutive: a radio's value is its id minus the first id
// of its group, and the enable loops walk whole ranges. The middle parity buttons, 1649 and 1652,
// have no name here but belong to their groups.
enum : int {
  kTrack1Radio = 1628,
  kTrack2Radio = 1629,
  kTrack3Radio = 1630,
  kModeList = 1631,
  kDensityList = 1640,
  kStartCharEdit = 1645,
  kStopCharEdit = 1646,
  kStartPositionEdit = 1647,
  kCharParityNone = 1648,
  kCharParityOdd = 1650,
  kLrcParityNone = 1651,
  kLrcParityOdd = 1653,
  kApplyButton = 1654,
  kFirstCustomLabel = 1660,
  kLastCustomLabel = 1667,
};

// The encoder type that leaves only track 1 selectable.
constexpr WORD kJis2 = 1;
constexpr WORD kModeCount = 8;
constexpr WORD kDensityCount = 2;
// Modes 3 to 7 open the custom-format controls; 0 to 2 have them greyed.
constexpr WORD kFirstCustomMode = 3;

// The dialog edits this third copy, so closing without Apply leaves the master, copy 0, as it was.
card::EncoderSettings& Copy() { return State().encoderCopies[2]; }
// Indexes without a check; Show must have put currentTrack into 0 to 2 before a control's notice
// leads here.
card::TrackSettings& Current() { return Copy().track[Copy().currentTrack]; }

bool ShortEncoderModel() { return card::IsShortEncoderModel(DeviceModel()); }

void EnableCustomControls(HWND dialog, bool enabled) {
  for (int id = kStartCharEdit; id <= kLrcParityOdd; ++id) EnableWindow(GetDlgItem(dialog, id), enabled);
  for (int id = kFirstCustomLabel; id <= kLastCustomLabel; ++id) EnableWindow(GetDlgItem(dialog, id), enabled);
}

// Writes the whole current track into the controls. It runs on opening, on a change of track and
// after restoring defaults.
void Show(HWND dialog) {
  card::EncoderSettings& copy = Copy();
  bool shortEncoder = ShortEncoderModel();
  // A current track the encoder does not have becomes track 1.
  if (copy.currentTrack > 2 || (shortEncoder && copy.currentTrack == 2)) copy.currentTrack = 0;
  CheckRadioButton(dialog, kTrack1Radio, kTrack3Radio, kTrack1Radio + copy.currentTrack);
  const card::TrackSettings& track = Current();
  // A stored mode outside the list selects -1, which clears the box instead of showing a wrong
  // name.
  SendDlgItemMessageW(dialog, kModeList, CB_SETCURSEL, track.mode < kModeCount ? track.mode : static_cast<WPARAM>(-1), 0);
  SendDlgItemMessageW(dialog, kDensityList, CB_SETCURSEL,
                      track.density < kDensityCount ? track.density : static_cast<WPARAM>(-1), 0);
  // Setting the numbers reads them back through the edits' change notices; copy them first.
  WORD start = track.startChar, stop = track.stopChar, position = track.startPosition;
  SetDlgItemInt(dialog, kStartCharEdit, start, FALSE);
  SetDlgItemInt(dialog, kStopCharEdit, stop, FALSE);
  SetDlgItemInt(dialog, kStartPositionEdit, position, FALSE);
  CheckRadioOfValue(dialog, kCharParityNone, kCharParityOdd, track.charParity);
  CheckRadioOfValue(dialog, kLrcParityNone, kLrcParityOdd, track.lrcParity);
  bool oneTrack = copy.type == kJis2;
  EnableWindow(GetDlgItem(dialog, kTrack2Radio), !oneTrack);
  EnableWindow(GetDlgItem(dialog, kTrack3Radio), !oneTrack && !shortEncoder);
  EnableCustomControls(dialog, track.mode >= kFirstCustomMode && track.mode < kModeCount);
}

// The list position is stored as the mode or density, so the strings go in by ascending value.
void FillLists(HWND dialog) {
  for (UINT i = 0; i < kModeCount; ++i) {
    SendDlgItemMessageW(dialog, kModeList, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(KeptText(text::kEncoderModes + i)));
  }
  for (UINT i = 0; i < kDensityCount; ++i) {
    SendDlgItemMessageW(dialog, kDensityList, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(KeptText(text::kEncoderDensities + i)));
  }
}

// Numbers are kept to their low 8 bits; text that is not a number changes nothing.
void TakeNumber(HWND dialog, int id) {
  BOOL number = FALSE;
  UINT value = GetDlgItemInt(dialog, id, &number, FALSE);
  // An emptied edit fails the conversion and so keeps the last number in the track.
  if (!number) return;
  card::TrackSettings& track = Current();
  WORD& field = id == kStartCharEdit ? track.startChar : id == kStopCharEdit ? track.stopChar : track.startPosition;
  // 300 is stored as 44 (300 & 0xFF), while the edit goes on showing 300 until the next Show.
  field = static_cast<WORD>(value & 0xFFu);
}

// Only the current track and the three track blocks are replaced; the encoder type in the copy
// stays. Nothing reaches the master until Apply.
void RestoreDefaults(HWND dialog) {
  card::EncoderSettings defaults = EncoderDefaults(ChannelPrinter());
  card::EncoderSettings& copy = Copy();
  copy.currentTrack = defaults.currentTrack;
  for (int t = 0; t < 3; ++t) copy.track[t] = defaults.track[t];
  Show(dialog);
}

void Apply(HWND dialog) {
  const card::EncoderSettings& copy = Copy();
  card::EncoderSettings& master = MasterEncoder();
  master.currentTrack = copy.currentTrack;
  for (int t = 0; t < 3; ++t) master.track[t] = copy.track[t];
  // The commands are built from the master after the copy was taken over; built earlier they would
  // carry the old settings.
  ApplyEncoderMaster(AdvancedEncoderCommands(master));
  EndDialog(dialog, IDOK);
}

bool Command(HWND dialog, int id, int code) {
  if (id == kModeList || id == kDensityList) {
    if (code != CBN_SELCHANGE) return false;
    auto sel = static_cast<LONG_PTR>(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0));
    // CB_ERR is -1: nothing is selected, so the notice counts as handled but the track keeps its
    // value.
    if (sel < 0) return true;
    if (id == kModeList) {
      Current().mode = static_cast<WORD>(sel);
      EnableCustomControls(dialog, sel >= kFirstCustomMode);
    } else {
      Current().density = static_cast<WORD>(sel);
    }
    return true;
  }
  if (id >= kStartCharEdit && id <= kStartPositionEdit) {
    if (code == EN_CHANGE) TakeNumber(dialog, id);
    return code == EN_CHANGE;
  }
  if (code != BN_CLICKED) return false;
  if (id >= kTrack1Radio && id <= kTrack3Radio) {
    // Edits are already in the old track, since each control writes through at once; switching
    // only moves the index and redraws.
    Copy().currentTrack = static_cast<WORD>(id - kTrack1Radio);
    Show(dialog);
  } else if (id >= kCharParityNone && id <= kCharParityOdd) {
    Current().charParity = static_cast<WORD>(id - kCharParityNone);
  } else if (id >= kLrcParityNone && id <= kLrcParityOdd) {
    Current().lrcParity = static_cast<WORD>(id - kLrcParityNone);
  } else if (id == kRestoreDefaultsButton) {
    RestoreDefaults(dialog);
  } else if (id == kApplyButton) {
    Apply(dialog);
  } else if (id == IDCANCEL || id == kCloseButton) {
    EndDialog(dialog, IDCANCEL);
  } else {
    return false;
  }
  return true;
}

}  // namespace

INT_PTR CALLBACK AdvancedEncoderDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  if (HandleDialogConventions(dialog, msg, wParam)) return TRUE;
  switch (msg) {
    case WM_INITDIALOG:
      // Copied before Show, which reads the copy and may correct its current track. Whatever an
      // earlier run of the dialog left in the copy is overwritten.
      Copy() = MasterEncoder();
      FillLists(dialog);
      Show(dialog);
      return TRUE;
    case WM_COMMAND: return Command(dialog, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    default: return FALSE;
  }
}

}  // namespace cardprops
