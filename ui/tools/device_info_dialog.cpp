/*
 * Puts a series of questions to the printer while the dialog is being set up and writes the
 * answers into its text fields. The questions run one after another before the dialog appears, so
 * a slow printer delays it. The model answer serves two fields, the second by searching it for
 * station codes. With a manual ribbon in the device record nothing is asked and the fields stay as
 * the template has them.
 */
#include "ui/tools/device_info_dialog.h"

#include <algorithm>

#include "common/wide_string.h"
#include "ui/dialog_conventions.h"
#include "ui/message_box.h"
#include "ui/settings/ribbon_info_dialog.h"
#include "ui/string_ids.h"
#include "ui/tools/device_sheet_state.h"
#include "ui/tools/printer_reply.h"
#include "ui/tools/tools_rules.h"
#include "win/user.h"

namespace cardprops {
namespace {

enum : int {
  kRibbonTypeText = 1332,
  kRemainingText = 1333,
  kModelText = 1334,
  kSerialText = 1335,
  kEncoderText = 1336,
  kStationText = 1337,
  kPanelsText = 1338,
  kHeadText = 1339,
};

constexpr DWORD kInfoAnswerBytes = 1040;

struct Station {
  std::string_view code;
  const WCHAR* name;
};
// Searched from the top, so the order decides when a text holds two codes: with both 0iD and 0iB
// in it, 0iB wins wherever it stands.
constexpr Station kStations[] = {
    {"0iB", WSTR("Contact Encoder")},    {"0iC", WSTR("Contact Encoder and HID iCLASS")},
    {"0iD", WSTR("Contact Encoder and MIFARE")}, {"0iE", WSTR("Contact Station")},
    {"0iF", WSTR("HID iCLASS")},         {"0iH", WSTR("MIFARE contactless")},
};

void Show(HWND dialog, int id, const card::WideString& text) { SetDlgItemTextW(dialog, id, text.c_str()); }

void Fill(HWND dialog) {
  RibbonInfoTexts ribbon = AskRibbonInfo();
  Show(dialog, kRibbonTypeText, ribbon.ribbonType);
  Show(dialog, kRemainingText, ribbon.remaining);

  std::string encoder = AskNamedPrinter("\x1b!V 20\r", kInfoAnswerBytes).Text();
  // An empty answer shows No, like one that does not start with 1.
  Show(dialog, kEncoderText, !encoder.empty() && encoder[0] == '1' ? WSTR("Yes") : WSTR("No"));

  // The station comes from whatever the model question left, ACK or not.
  Reply model = AskNamedPrinter("\x1bV\r", kInfoAnswerBytes);
  Show(dialog, kModelText, Widen(model.Text()));
  Show(dialog, kStationText, SmartCardStation(model.Accepted() ? model.Text() : model.bytes));

  Show(dialog, kSerialText, Widen(AskNamedPrinter("\x1b%SERIE\r", kInfoAnswerBytes).Text()));
  Show(dialog, kHeadText, Widen(AskNamedPrinter("\x1b!V 15\r", kInfoAnswerBytes).Text()));
  Reply panels = AskNamedPrinter("\x1b!NL\r", kInfoAnswerBytes);
  // An answer not accepted shows a blank; PanelCountText would turn text without leading digits
  // into 0, which reads as a real count.
  Show(dialog, kPanelsText, panels.Accepted() ? PanelCountText(panels.Text()) : WSTR(" "));
}

}  // namespace

card::WideString SmartCardStation(std::string_view modelText) {
  for (const Station& station : kStations) {
    if (modelText.find(station.code) != std::string_view::npos) return station.name;
  }
  return WSTR("No");
}

card::WideString PanelCountText(std::string_view answer) {
  // Without a blank, find gives npos and substr keeps the whole answer.
  std::string_view text = answer.substr(0, answer.find(' '));
  if (!text.empty() && text[0] == '!') text.remove_prefix(1);
  // A count beyond 32 bits shows as the largest one, as an unsigned conversion gives it.
  unsigned long long count = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    // Limiting at each digit also keeps the product small: 4294967295 * 10 + 9 fits in 64 bits, so
    // a long run of digits cannot wrap. For "!250 x" the count goes 2, 25, 250.
    count = std::min<unsigned long long>(count * 10 + static_cast<unsigned long long>(c - '0'), 0xFFFFFFFFull);
  }
  std::string digits = std::to_string(count);
  return card::WideString(digits.begin(), digits.end());
}

INT_PTR CALLBACK DeviceInfoDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  if (HandleDialogConventions(dialog, msg, wParam)) return TRUE;
  switch (msg) {
    case WM_INITDIALOG:
      // A printer that cannot be asked shows nothing.
      if (DeviceManualRibbon() == 0) Fill(dialog);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == kCloseButton && HIWORD(wParam) == BN_CLICKED) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}

}  // namespace cardprops
