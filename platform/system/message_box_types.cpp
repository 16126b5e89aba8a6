// Plain rules of message-box types: buttons, default answer, names.
#include <cctype>
#include <string>
#include <vector>

#include "host/user.h"
#include "win/user.h"

namespace host {

// The order counts, because DefaultAnswer uses the position in the list. An unknown type gives an
// empty list, which MessageBoxW reports as ERROR_INVALID_MSGBOX_STYLE.
std::vector<int> MessageBoxButtons(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OK: return {IDOK};
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE: return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default: return {};
  }
}

int DefaultAnswer(UINT type) {
  std::vector<int> buttons = MessageBoxButtons(type);
  if (buttons.empty()) return IDOK;
  // The default-button bits hold a zero-based position above the low byte. MB_YESNO with
  // MB_DEFBUTTON2 gives 0x100 >> 8 = 1, so IDNO; with MB_DEFBUTTON3 it gives 2, past the end, so
  // the first button IDYES is taken.
  std::size_t index = (type & MB_DEFMASK) >> 8;
  return index < buttons.size() ? buttons[index] : buttons[0];
}

bool IsAnswerOf(UINT type, int answer) {
  for (int button : MessageBoxButtons(type))
    if (button == answer) return true;
  return false;
}

std::string AnswerName(int answer) {
  switch (answer) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "Abort";
    case IDRETRY: return "Retry";
    case IDIGNORE: return "Ignore";
    case IDYES: return "Yes";
    case IDNO: return "No";
    case IDTRYAGAIN: return "Try Again";
    case IDCONTINUE: return "Continue";
    default: return "";
  }
}

// Accepts a name in any case and spacing, or the decimal number: "try AGAIN" and "TryAgain" both
// fold to "tryagain", and "6" gives IDYES. Zero means no match, as no answer has that value.
int AnswerFromName(const std::string& name) {
  std::string folded;
  for (char c : name)
    if (c != ' ') folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const int kAnswers[] = {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO, IDTRYAGAIN, IDCONTINUE};
  for (int answer : kAnswers) {
    std::string known;
    for (char c : AnswerName(answer))
      if (c != ' ') known += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (folded == known || folded == std::to_string(answer)) return answer;
  }
  return 0;
}

// MB_YESNO with MB_ICONQUESTION reads "Yes/No, question".
std::string DescribeMessageBoxType(UINT type) {
  std::string text;
  for (int button : MessageBoxButtons(type)) text += (text.empty() ? "" : "/") + AnswerName(button);
  if (text.empty()) text = "unknown buttons";
  // The icon is a number in a field, not a set of flags: the warning value 0x30 contains the bits
  // of both error (0x10) and question (0x20). The field must therefore be compared whole, unlike
  // the single bits tested below.
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: text += ", error"; break;
    case MB_ICONQUESTION: text += ", question"; break;
    case MB_ICONEXCLAMATION: text += ", warning"; break;
    case MB_ICONASTERISK: text += ", information"; break;
    default: break;
  }
  if (type & MB_SYSTEMMODAL) text += ", system-modal";
  if (type & MB_TASKMODAL) text += ", task-modal";
  if (type & MB_SETFOREGROUND) text += ", foreground";
  if (type & MB_TOPMOST) text += ", topmost";
  if (type & MB_HELP) text += ", help";
  return text;
}

}  // namespace host
