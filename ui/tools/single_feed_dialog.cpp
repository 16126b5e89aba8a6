// "Single Feed Options": the printer's single-card feed support, read and switched.
#include "common/wide_string.h"
#include "ui/channel/raw_job_sender.h"
#include "ui/message_box.h"
#include "ui/string_ids.h"
#include "ui/tools/device_info_dialog.h"
#include "ui/tools/device_sheet_state.h"
#include "ui/tools/printer_reply.h"
#include "win/user.h"
#include "common/wide_string.h"

namespace cardprops {
namespace {

// CheckRadioButton treats the two radio numbers as a range, so they have to stay adjacent.
enum : int {
  kDisableRadio = 1322,
  kEnableRadio = 1323,
  kStatusText = 1328,
};

constexpr DWORD kStatusAnswerBytes = 256;
constexpr DWORD kSwitchAnswerBytes = 64;
// The literal is split because a hex escape takes in every hex digit after it: joined up, the A of
// ATM would become part of the escape.
constexpr char kEnable[] = "\x1b" "ATM 1\r";
constexpr char kDisable[] = "\x1b" "ATM 0\r";

void ShowStatus(HWND dialog) {
  // A manual record gets no query, and the label keeps its template text.
  if (DeviceManualRibbon() != 0) return;
  OpenedPrinter printer;
  if (!printer.Opened()) return;
  Reply reply = AskOpenedPrinter(printer.Handle(), "\x1b" "ATM 1 1\r", kStatusAnswerBytes);
  std::string state = reply.Text();
  // Only the first character of an accepted answer counts. A refused or empty answer makes Text()
  // empty and so reads as unknown.
  UINT name = !state.empty() && state[0] == '1'   ? text::kFeedEnabled
              : !state.empty() && state[0] == '0' ? text::kFeedDisabled
                                                  : text::kFeedUnknown;
  WCHAR label[128] = {};
  GetDlgItemTextW(dialog, kStatusText, label, 128);
  // The state is appended to the label's own text, so a second call on the same dialog would
  // append it twice.
  card::WideString line = card::WideString(label) + LoadText(name);
  SetDlgItemTextW(dialog, kStatusText, line.c_str());
}

void Apply(HWND dialog) {
  std::string_view command = IsDlgButtonChecked(dialog, kEnableRadio) == BST_CHECKED ? kEnable : kDisable;
  if (DeviceManualRibbon() == 0) {
    AskNamedPrinter(command, kSwitchAnswerBytes);  // the answer is not used
  } else {
    // In manual mode the command travels as a print job, which brings no answer back.
    SendSpecialJob(DeviceRecordPrinterName(), kSingleFeedJob, {command});
  }
  // IDOK is returned whatever became of the command; it tells the caller just that OK was chosen.
  EndDialog(dialog, IDOK);
}

}  // namespace

INT_PTR CALLBACK SingleFeedDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      // Checked whatever the printer's state.
      CheckRadioButton(dialog, kDisableRadio, kEnableRadio, kEnableRadio);
      ShowStatus(dialog);
      return TRUE;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of a WM_SYSCOMMAND code itself, so they are masked off
      // before comparing.
      if ((wParam & 0xFFF0u) != SC_CLOSE) return FALSE;
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    case WM_COMMAND:
      if (HIWORD(wParam) != BN_CLICKED) return FALSE;
      if (LOWORD(wParam) == IDOK) {
        Apply(dialog);
      } else if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
      } else {
        return FALSE;
      }
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace cardprops
