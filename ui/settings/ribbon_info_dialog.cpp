/*
 * Fills a small dialog with the ribbon's name and the amount left, both asked from the printer
 * while the dialog starts up. Ask leaves the raw reply in an Answer, Whole must accept it, and
 * only then is it read as a number or as text. A reply that is refused leaves the "unknown" text
 * in its field.
 */
#include "ui/settings/ribbon_info_dialog.h"

#include <cstdlib>

#include "common/printer_commands.h"
#include "ui/channel/printer_channel.h"
#include "ui/dialog_conventions.h"
#include "ui/message_box.h"
#include "ui/settings/ribbon_detection.h"
#include "ui/string_ids.h"
#include "common/wide_string.h"

namespace cardprops {
namespace {

constexpr int kRibbonTypeField = 1990;
constexpr int kRemainingField = 1991;

// The answer, zero-ended, and whether it is a whole one (not empty, ended by ACK, which is then removed).
struct Answer {
  BYTE bytes[kReplyBufferBytes + 1] = {};
  DWORD count = 0;
  // Changes the reply: the ACK is overwritten with zero, so a second call returns false. Call it
  // once, before reading the bytes or Text().
  bool Whole() {
    if (count == 0 || bytes[0] == 0 || bytes[count - 1] != static_cast<BYTE>(card::kAck)) return false;
    bytes[count - 1] = 0;
    return true;
  }
  card::WideString Text() const {
    card::WideString text;
    for (DWORD i = 0; i < count && bytes[i] != 0; ++i) text.push_back(static_cast<WCHAR>(bytes[i]));
    return text;
  }
};

void Ask(std::string_view command, Answer* answer) {
  Request request = CommandRequest(command);
  if (!RequestFromNamedPrinter(request, answer->bytes, kReplyBufferBytes, &answer->count)) answer->count = 0;
  // A failed or over-long reply becomes an empty one, which Whole refuses. The count is then at
  // most kReplyBufferBytes, and the extra array byte has room for the zero below.
  if (answer->count > kReplyBufferBytes) answer->count = 0;
  answer->bytes[answer->count] = 0;
}

}  // namespace

RibbonInfoTexts AskRibbonInfo() {
  card::WideString unknown = LoadText(text::kUnknown);
  RibbonInfoTexts texts{unknown, unknown};
  Answer ribbon;
  Ask(card::cmd::kRibbonQuery, &ribbon);
  // Without a ribbon code the second question is not sent, and both fields stay unknown.
  if (!ribbon.Whole()) return texts;
  auto code = static_cast<WORD>(std::atoi(reinterpret_cast<const char*>(ribbon.bytes)));
  texts.ribbonType = RibbonNameOfCode(code, ChannelPrinter());

  Answer remaining;
  Ask(card::cmd::kRemainingRibbonQuery, &remaining);
  // A monochrome ribbon of an unreported kind has no count the printer keeps.
  if (remaining.Whole() && code != 1) texts.remaining = remaining.Text();
  return texts;
}

INT_PTR CALLBACK RibbonInfoDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (HandleDialogConventions(dialog, msg, wParam)) return TRUE;
  switch (msg) {
    case WM_INITDIALOG: {
      RibbonInfoTexts texts = AskRibbonInfo();
      SetDlgItemTextW(dialog, kRibbonTypeField, texts.ribbonType.c_str());
      SetDlgItemTextW(dialog, kRemainingField, texts.remaining.c_str());
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == kCloseButton && HIWORD(wParam) == BN_CLICKED) {
        EndDialog(dialog, static_cast<INT_PTR>(wParam));
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}

}  // namespace cardprops
