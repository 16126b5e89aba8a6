/*
 * Turns the buttons of the tools dialog into printer commands and shows the answers. Open sets up
 * the controls from the device record, and Command routes clicks and edits. For most sending
 * buttons, Send has CommandOf build the bytes, asking the user where needed, and Deliver sends
 * them and updates the reply store that fills the status box. Reading tracks has its own path,
 * because each track's answer goes to its own box. In manual mode data goes out as a job without
 * an answer, so everything that depends on reading is skipped.
 */
#include "ui/tools/tools_dialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/printer_commands.h"
#include "ui/channel/raw_job_sender.h"
#include "ui/dialog_conventions.h"
#include "ui/message_box.h"
#include "ui/process_state.h"
#include "ui/string_ids.h"
#include "ui/tools/device_sheet_state.h"
#include "ui/tools/file_dialogs.h"
#include "ui/tools/printer_reply.h"
#include "ui/tools/tools_rules.h"
#include "win/user.h"

namespace cardprops {
namespace {

// The three track edits (1959 to 1961) and their check boxes (1962 to 1964) are addressed as first
// number plus track index, so each group has to stay consecutive.
enum : int {
  kExecuteButton = 1950,
  kCommandEdit = 1951,
  kEjectButton = 1952,
  kPrintButton = 1953,
  kCleanButton = 1954,
  kFrontXEdit = 1956,
  kFrontYEdit = 1957,
  kSetOffsetsButton = 1958,
  kTrack1Edit = 1959,
  kTrack1Box = 1962,
  kTrack3Box = 1964,
  kEncodeButton = 1965,
  kStatusEdit = 1966,
  kReadButton = 1967,
  kTestCardList = 1968,
  kCleaningList = 1969,
  kSendFileButton = 1970,
  kBackXEdit = 1971,
  kBackYEdit = 1972,
};

constexpr DWORD kReplyBytes = 1024;
constexpr DWORD kOffsetAnswerBytes = 32;
constexpr DWORD kTrackAnswerBytes = 128;
constexpr int kCommandChars = 255;
constexpr unsigned kMostOffset = 48;

// The offsets in the order they are read and set: box, read-value number, set command.
struct Offset {
  int box;
  int value;
  const char* mnemonic;
};
// Back X is read as value 25 and back Y as 24, the reverse of the front pair's rising order.
constexpr Offset kOffsets[4] = {
    {kFrontXEdit, 1, "+O"}, {kFrontYEdit, 2, "+OY"}, {kBackXEdit, 25, "+OB"}, {kBackYEdit, 24, "+OYB"}};

// What the status box shows after a command; kept while the library is loaded.
std::string& ReplyStore() {
  static std::string store;
  return store;
}
// Which tracks are ticked, by index 0 to 2. Open clears the flags because they outlive the dialog,
// while a new dialog starts with its track edits disabled.
bool trackFlags[3] = {};

bool Manual() { return DeviceManualRibbon() != 0; }

card::WideString TextOf(HWND dialog, int id, int most) {
  // One extra place for the terminator, which GetDlgItemTextW counts in its limit; longer text is
  // cut to `most` characters.
  std::vector<WCHAR> buffer(static_cast<std::size_t>(most) + 1, 0);
  GetDlgItemTextW(dialog, id, buffer.data(), most + 1);
  return card::WideString(buffer.data());
}
void SetText(HWND dialog, int id, const card::WideString& text) { SetDlgItemTextW(dialog, id, text.c_str()); }
void Enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); }
int Ask(UINT textId, UINT type) { return ShowMessage(kStringCaption, textId, type); }

// The offsets into their boxes; "Set Offsets" only when all four came.
void ReadOffsets(HWND dialog, HANDLE printer) {
  AskOpenedPrinter(printer, "\x1bSLAVE\r", kOffsetAnswerBytes);
  bool all = true;
  for (const Offset& offset : kOffsets) {
    Reply reply = AskOpenedPrinter(printer, card::FormatCommand("!V", {offset.value}), kOffsetAnswerBytes);
    std::string text;
    bool accepted = OffsetText(reply, &text);
    // Setting the text raises the box's change notice, so an offset read from the printer passes
    // through CheckOffset as well.
    if (accepted) SetText(dialog, offset.box, Widen(text));
    Enable(dialog, offset.box, accepted);
    // The loop goes on after a refusal, so the remaining boxes are still filled, but one refusal
    // is enough to disable "Set Offsets".
    all = all && accepted;
  }
  Enable(dialog, kSetOffsetsButton, all);
}

void Open(HWND dialog) {
  for (bool& flag : trackFlags) flag = false;
  OpenedPrinter printer;
  // Without a printer the lists stay unfilled and the controls keep their template state.
  if (!printer.Opened()) return;
  if (!Manual()) ReadOffsets(dialog, printer.Handle());
  const card::CardSettings* settings = DeviceRecordSettings();
  bool encoder = settings != nullptr && settings->encoder.present != 0;
  for (int t = 0; t < 3; ++t) {
    Enable(dialog, kTrack1Edit + t, false);
    // Manual mode offers encoding without a reported encoder, since the record can't be checked
    // against the printer's answers. Reading, below, needs both an answer and an encoder.
    Enable(dialog, kTrack1Box + t, Manual() || encoder);
  }
  Enable(dialog, kEncodeButton, Manual() || encoder);
  Enable(dialog, kReadButton, !Manual() && encoder);

  struct Entry {
    UINT text;
    bool shown;
  };
  const Entry cards[] = {{text::kStandardCard, true},
                         {text::kPrinterParametersCard, true},
                         {text::kEncoderParametersCard, encoder || Manual()}};
  for (LPARAM value = 0; value < 3; ++value) {
    if (!cards[value].shown) continue;
    auto at = SendDlgItemMessageW(dialog, kTestCardList, CB_ADDSTRING, 0,
                                  reinterpret_cast<LPARAM>(KeptText(cards[value].text)));
    // The value is stored with the entry because CB_ADDSTRING returns the position the entry got,
    // which in a sorted list need not equal the value.
    SendDlgItemMessageW(dialog, kTestCardList, CB_SETITEMDATA, static_cast<WPARAM>(at), value);
  }
  SendDlgItemMessageW(dialog, kTestCardList, CB_SETCURSEL, 0, 0);
  SendDlgItemMessageW(dialog, kCleaningList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(KeptText(text::kPrinterOnlyCleaning)));
  SendDlgItemMessageW(dialog, kCleaningList, CB_SETITEMDATA, 0, 0);
  SendDlgItemMessageW(dialog, kCleaningList, CB_SETCURSEL, 0, 0);
  // The same limit CommandOf reads with, so a typed command isn't cut short when it is sent.
  SendDlgItemMessageW(dialog, kCommandEdit, EM_LIMITTEXT, kCommandChars, 0);
}

// Sends the bytes the way the record says: a printer request whose answer becomes the reply store, or a tool
// job that answers nothing. The button stays disabled meanwhile.
void Deliver(HWND dialog, int button, const std::string& bytes) {
  OpenedPrinter printer;
  if (!printer.Opened()) return;
  Enable(dialog, button, false);
  if (Manual()) {
    WriteSpecialJob(printer.Handle(), kToolJob, {bytes});
    // A job has no answer, so the previous one is dropped and the status box ends up empty.
    ReplyStore().clear();
  } else {
    Reply reply = AskOpenedPrinter(printer.Handle(), bytes, kReplyBytes);
    ReplyStore() = ReplyDisplay(reply, Narrow(LoadText(text::kNoResponse)));
  }
  Enable(dialog, button, true);
}

// The item value of a list's chosen entry; -1 when none is chosen.
LPARAM ItemValue(HWND dialog, int list) {
  auto sel = SendDlgItemMessageW(dialog, list, CB_GETCURSEL, 0, 0);
  return sel < 0 ? -1 : SendDlgItemMessageW(dialog, list, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0);
}

// The command a button sends, "" when nothing goes out.
std::string CommandOf(HWND dialog, int button) {
  switch (button) {
    case kExecuteButton: {
      // Typed text is wrapped as ESC, text, CR; the user enters neither control character. Typing
      // CLEAN sends ESC CLEAN CR.
      std::string typed = Narrow(TextOf(dialog, kCommandEdit, kCommandChars));
      return typed.empty() ? "" : std::string(1, card::kEsc) + typed + card::kCr;
    }
    case kEjectButton: return std::string(card::cmd::kEjectCard);
    case kPrintButton: {
      LPARAM value = ItemValue(dialog, kTestCardList);
      if (value < 0) return "";
      // Value 0, the standard card, sends the command without a parameter; 1 and 2 are passed as
      // the parameter.
      return value == 0 ? card::FormatCommand("A") : card::FormatCommand("A", {static_cast<long>(value)});
    }
    case kCleanButton: {
      if (Ask(text::kCleaningWarning, MB_YESNO | MB_ICONWARNING) != IDYES) return "";
      // With no entry chosen ItemValue gives -1, so nothing is sent even after a Yes.
      return ItemValue(dialog, kCleaningList) == 0 ? card::FormatCommand("CLEAN") : "";
    }
    case kSetOffsetsButton: {
      if (Ask(text::kOffsetWarning, MB_YESNO | MB_ICONWARNING) != IDYES) {
        // After a No the boxes are read again, which replaces the user's edits with the printer's
        // own offsets, and the old reply is cleared.
        ReplyStore().clear();
        OpenedPrinter printer;
        if (printer.Opened() && !Manual()) ReadOffsets(dialog, printer.Handle());
        return "";
      }
      std::string commands;
      for (const Offset& offset : kOffsets) {
        // An empty box reads as 0 and so sets that offset to 0. The four commands are joined and
        // sent in one request, which gives one reply for them all.
        commands += card::FormatCommand(offset.mnemonic, {static_cast<long>(GetDlgItemInt(dialog, offset.box, nullptr, FALSE))});
      }
      return commands;
    }
    case kEncodeButton: {
      std::string tracks;
      for (int t = 0; t < 3; ++t) {
        if (!trackFlags[t]) continue;
        std::string data = Narrow(TextOf(dialog, kTrack1Edit + t, static_cast<int>(kTrackLimits[t])));
        // Ticked but empty tracks are left out, and commands count tracks from 1. With tracks 1
        // and 3 ticked and just 3 filled in, one command for track 3 goes out, followed by the
        // closing command.
        if (!data.empty()) tracks += card::cmd::MagneticTrack(t + 1, data);
      }
      if (tracks.empty()) {
        Ask(text::kNoDataToEncode, MB_OK | MB_ICONERROR);
        return "";
      }
      // Asked after the data check, so the user isn't asked for a card when there is nothing to
      // encode.
      if (Ask(text::kCardInFeeder, MB_YESNO) != IDYES) return "";
      return tracks + std::string(card::cmd::kMagneticClose);
    }
    default: return "";
  }
}

void Send(HWND dialog, int button) {
  SetText(dialog, kStatusEdit, WSTR(""));
  std::string command = CommandOf(dialog, button);
  if (!command.empty()) Deliver(dialog, button, command);
  // Runs even when no command went out. The store then still holds the last reply, which reappears
  // unless CommandOf cleared it.
  SetText(dialog, kStatusEdit, Widen(ReplyStore()));
}

void ReadTracks(HWND dialog) {
  // The boxes are emptied before the question, so old track data is gone even after a No.
  for (int t = 0; t < 3; ++t) SetText(dialog, kTrack1Edit + t, WSTR(""));
  if (Ask(text::kCardInFeeder, MB_YESNO) != IDYES) return;
  OpenedPrinter printer;
  if (!printer.Opened()) return;
  Enable(dialog, kReadButton, false);
  for (int t = 0; t < 3; ++t) {
    if (!trackFlags[t]) continue;
    SetText(dialog, kTrack1Edit + t, WSTR(""));
    // Index 0 asks for track 1 with ESC &L1 CR.
    Reply reply = AskOpenedPrinter(printer.Handle(), "\x1b&L" + std::to_string(t + 1) + "\r", kTrackAnswerBytes);
    // A request that failed leaves this track's box empty and goes on to the next; a refusal below
    // ends the loop, yet still reaches the line that enables the button again.
    if (!reply.answered) continue;
    if (!reply.Accepted()) {
      // A refusal is the printer's own text; no further track is read.
      SetText(dialog, kStatusEdit, Widen(reply.bytes.substr(0, reply.bytes.find('\0'))));
      break;
    }
    SetText(dialog, kTrack1Edit + t, Widen(reply.Text()));
  }
  Enable(dialog, kReadButton, true);
}

// Offsets above 48 lose their last digit, with a message, until they fit.
void CheckOffset(HWND dialog, int box) {
  card::WideString text = TextOf(dialog, box, 32);
  unsigned long long value = 0;
  for (WCHAR c : text) {
    // Parsing stops at the first character that isn't a digit, so "12a" counts as 12. The cap
    // below keeps a long run of digits from overflowing.
    if (c < '0' || c > '9') break;
    value = std::min<unsigned long long>(value * 10 + static_cast<unsigned>(c - '0'), 0xFFFFFFFFull);
  }
  if (text.empty() || value <= kMostOffset) return;
  Ask(text::kOffsetTooLarge, MB_OK);
  // "480" becomes "48" after one message; "999" goes through "99" to "9" and takes two.
  text.pop_back();
  SetText(dialog, box, text);  // its change notice checks the shorter text again
}

void CheckTrack(HWND dialog, int track) {
  int box = kTrack1Edit + track;
  // 128 is above the longest track limit, 104, so text that is too long still arrives long enough
  // to be recognised.
  card::WideString text = TextOf(dialog, box, 128);
  TrackCheck check = CheckTrackText(track, text);
  if (check.verdict == TrackVerdict::Fine) return;
  Ask(check.verdict == TrackVerdict::TooLong ? text::kTrackTooLong : text::kInvalidTrackCharacter, MB_OK);
  // On track 2, "12A4" has its first bad character at index 2 and is cut to "12".
  SetText(dialog, box, text.substr(0, check.keep));  // its change notice checks the shorter text again
}

bool IsOffsetBox(int id) {
  for (const Offset& offset : kOffsets) {
    if (offset.box == id) return true;
  }
  return false;
}

bool Command(HWND dialog, int id, int code) {
  if (code == EN_CHANGE) {
    if (IsOffsetBox(id)) {
      CheckOffset(dialog, id);
    } else if (id >= kTrack1Edit && id < kTrack1Edit + 3) {
      CheckTrack(dialog, id - kTrack1Edit);
    } else if (id == kCommandEdit) {
      // A new command is being typed, so the answer to the previous one is removed.
      SetText(dialog, kStatusEdit, WSTR(""));
    } else {
      return false;
    }
    return true;
  }
  if (code != BN_CLICKED) return false;
  if (id >= kTrack1Box && id <= kTrack3Box) {
    int t = id - kTrack1Box;
    trackFlags[t] = IsDlgButtonChecked(dialog, id) == BST_CHECKED;
    // Unticking disables the edit but keeps its text; encoding and reading go by the flag, not by
    // the text.
    Enable(dialog, kTrack1Edit + t, trackFlags[t]);
  } else if (id == kExecuteButton || id == kEjectButton || id == kPrintButton || id == kCleanButton ||
             id == kSetOffsetsButton || id == kEncodeButton) {
    Send(dialog, id);
  } else if (id == kReadButton) {
    ReadTracks(dialog);
  } else if (id == kSendFileButton) {
    DialogBoxParamW(State().dialogModule, MAKEINTRESOURCEW(kSendFileTemplate), dialog, SendFileDialogProc, 0);
  } else if (id == kCloseButton) {
    EndDialog(dialog, IDCANCEL);
  } else {
    return false;
  }
  return true;
}

}  // namespace

INT_PTR CALLBACK ToolsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  // The conventions come first, and a message they handle doesn't reach Open or Command.
  if (HandleDialogConventions(dialog, msg, wParam)) return TRUE;
  switch (msg) {
    case WM_INITDIALOG: Open(dialog); return TRUE;
    case WM_COMMAND: return Command(dialog, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    default: return FALSE;
  }
}

}  // namespace cardprops
