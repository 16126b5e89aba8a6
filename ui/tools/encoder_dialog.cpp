// "Encoder settings": macro processing, coercivity, encoder position and type.
#include <algorithm>
#include <cstring>

#include "common/ribbon_tables.h"
#include "ui/channel/printer_channel.h"
#include "ui/dialog_conventions.h"
#include "ui/message_box.h"
#include "ui/process_state.h"
#include "ui/string_ids.h"
#include "ui/tools/device_sheet_state.h"
#include "ui/tools/encoder_dialogs.h"
#include "ui/tools/encoder_store.h"
#include "ui/tools/encoder_texts.h"
#include "win/user.h"

namespace cardprops {
namespace {

// The ids of a radio group are consecutive and follow the stored values, because Command subtracts
// the first id to get the coercivity or type. Renumbering a control or changing its order changes
// what is stored.
enum : int {
  kMacroBox = 1600,
  kStartEdit = 1601,
  kEndEdit = 1602,
  kAdvancedButton = 1603,
  kHighRadio = 1620,
  kNoChangeRadio = 1622,
  kReversedRadio = 1623,
  kNormalRadio = 1624,
  kIsoRadio = 1625,
  kAamvaRadio = 1627,
  kApplyButton = 1655,
  kCancelButton = kCloseButton,
};

constexpr WORD kReversed = 0;
constexpr WORD kNormal = 1;
constexpr WORD kJis2 = 1;
constexpr WORD kAamva = 2;

// The working copy lives in the process state because the dialog procedure keeps nothing between
// messages. Edits go here and reach the master block only through Apply.
card::EncoderSettings& Copy() { return State().encoderCopies[1]; }

bool FixedPositionModel() { return card::IsFixedPositionModel(DeviceModel()); }

// Which position and advanced controls a type and the model allow.
void ApplyTypeRules(HWND dialog, WORD type) {
  // JIS2 locks both position radios, matching BasicEncoderCommands, which sends no position for
  // it. AAMVA locks the advanced button because its track formats are fixed.
  bool jis2 = type == kJis2;
  EnableWindow(GetDlgItem(dialog, kReversedRadio), !jis2 && !FixedPositionModel());
  EnableWindow(GetDlgItem(dialog, kNormalRadio), !jis2);
  EnableWindow(GetDlgItem(dialog, kAdvancedButton), type != kAamva);
}

void Show(HWND dialog) {
  card::EncoderSettings& copy = Copy();
  // Setting an edit's text raises EN_CHANGE, so TakeSentinel runs during this call and stores the
  // same text again.
  SetDlgItemTextW(dialog, kStartEdit, SentinelText(copy.startOfData).c_str());
  SetDlgItemTextW(dialog, kEndEdit, SentinelText(copy.endOfData).c_str());
  CheckDlgButton(dialog, kMacroBox, copy.macroProcessing != 0 ? BST_CHECKED : BST_UNCHECKED);
  // The fixed-position model encodes only the normal way.
  if (FixedPositionModel()) copy.position = kNormal;
  CheckRadioOfValue(dialog, kHighRadio, kNoChangeRadio, copy.coercivity);
  CheckRadioOfValue(dialog, kReversedRadio, kNormalRadio, copy.position);
  CheckRadioOfValue(dialog, kIsoRadio, kAamvaRadio, copy.type);
  ApplyTypeRules(dialog, copy.type);
}

// The edit's text goes into its field; text that does not fit is refused with a message and the edit shows
// the field again.
void TakeSentinel(HWND dialog, int id) {
  char(&field)[card::kSentinelBytes] = id == kStartEdit ? Copy().startOfData : Copy().endOfData;
  // The buffer is much larger than the field, so a text that is too long is seen as such instead
  // of being cut to fit.
  WCHAR text[64] = {};
  GetDlgItemTextW(dialog, id, text, 64);
  if (!StoreSentinel(text, field)) {
    ShowMessage(kStringCaption, text::kSentinelTooLong, MB_OK | MB_ICONWARNING);
    // This raises EN_CHANGE once more, but the field's own text fits, so the nested call stores it
    // and the chain ends.
    SetDlgItemTextW(dialog, id, SentinelText(field).c_str());
  }
}

// Replaces only the fields this dialog edits. The track modes and densities stay as they are, and
// the master block is untouched until Apply.
void RestoreDefaults(HWND dialog) {
  card::EncoderSettings defaults = EncoderDefaults(ChannelPrinter());
  card::EncoderSettings& copy = Copy();
  copy.macroProcessing = defaults.macroProcessing;
  std::memcpy(copy.startOfData, defaults.startOfData, sizeof(copy.startOfData));
  std::memcpy(copy.endOfData, defaults.endOfData, sizeof(copy.endOfData));
  // The defaults are copied as raw bytes that may lack a terminator, so the last byte is forced to
  // zero, which leaves at most nine characters.
  copy.startOfData[sizeof(copy.startOfData) - 1] = 0;
  copy.endOfData[sizeof(copy.endOfData) - 1] = 0;
  copy.coercivity = defaults.coercivity;
  copy.position = defaults.position;
  copy.type = defaults.type;
  Show(dialog);
}

// Copies field by field, not the whole block: the advanced dialog may have changed the master's
// tracks while this one was open, and a full copy would put the old ones back.
void Apply(HWND dialog) {
  const card::EncoderSettings& copy = Copy();
  card::EncoderSettings& master = MasterEncoder();
  master.macroProcessing = copy.macroProcessing;
  std::memcpy(master.startOfData, copy.startOfData, sizeof(master.startOfData));
  std::memcpy(master.endOfData, copy.endOfData, sizeof(master.endOfData));
  master.coercivity = copy.coercivity;
  master.position = copy.position;
  master.type = copy.type;
  // Built from the master after the merge, because the format commands need its current track
  // modes.
  ApplyEncoderMaster(BasicEncoderCommands(master));
  EndDialog(dialog, IDOK);
}

bool Command(HWND dialog, int id, int code) {
  card::EncoderSettings& copy = Copy();
  if ((id == kStartEdit || id == kEndEdit) && code == EN_CHANGE) {
    TakeSentinel(dialog, id);
    return true;
  }
  if ((id == kStartEdit || id == kEndEdit) && code == EN_MAXTEXT) {
    ShowMessage(kStringCaption, text::kSentinelTooLong, MB_OK | MB_ICONWARNING);
    return true;
  }
  if (code != BN_CLICKED) return false;
  if (id == kMacroBox) {
    copy.macroProcessing = IsDlgButtonChecked(dialog, kMacroBox) == BST_CHECKED ? 1 : 0;
  } else if (id >= kHighRadio && id <= kNoChangeRadio) {
    // Low is the middle button: 1621 - 1620 = 1.
    copy.coercivity = static_cast<WORD>(id - kHighRadio);
  } else if (id == kReversedRadio || id == kNormalRadio) {
    copy.position = id == kReversedRadio ? kReversed : kNormal;
  } else if (id >= kIsoRadio && id <= kAamvaRadio) {
    copy.type = static_cast<WORD>(id - kIsoRadio);
    ApplyTypeRules(dialog, copy.type);
  } else if (id == kAdvancedButton) {
    // Modal, so this call returns only when the advanced dialog closes. That dialog starts from
    // the master block and does not see edits still pending here.
    DialogBoxParamW(State().dialogModule, MAKEINTRESOURCEW(kAdvancedEncoderTemplate), dialog,
                    AdvancedEncoderDialogProc, 0);
  } else if (id == kRestoreDefaultsButton) {
    RestoreDefaults(dialog);
  } else if (id == kApplyButton) {
    Apply(dialog);
  } else if (id == kCancelButton) {
    EndDialog(dialog, IDCANCEL);
  } else {
    return false;
  }
  return true;
}

}  // namespace

INT_PTR CALLBACK EncoderDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  if (HandleDialogConventions(dialog, msg, wParam)) return TRUE;
  switch (msg) {
    case WM_INITDIALOG:
      // Each opening starts from the master, so edits dropped by an earlier Cancel do not come
      // back. It must come before Show, which reads the copy.
      Copy() = MasterEncoder();
      // The limit holds for what the user enters, not for text set by the program. Going beyond it
      // raises EN_MAXTEXT.
      SendDlgItemMessageW(dialog, kStartEdit, EM_LIMITTEXT, kSentinelChars, 0);
      SendDlgItemMessageW(dialog, kEndEdit, EM_LIMITTEXT, kSentinelChars, 0);
      Show(dialog);
      return TRUE;
    case WM_COMMAND: return Command(dialog, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    default: return FALSE;
  }
}

}  // namespace cardprops
