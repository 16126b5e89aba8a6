/*
 * Prints a dialog as plain text, one line per visible control, and returns without working any of
 * them. Message boxes are left to the base class, which asks on the terminal or takes the default
 * answer, as chosen at construction.
 */
#include "sheet_command_user.h"

#include <sstream>

#include "common/text_encoding.h"

namespace cardprint {
namespace {

std::string Quoted(const std::u16string& text) { return "\"" + card::Utf16ToUtf8(text) + "\""; }

std::string ControlLine(const host::ControlView& c) {
  std::ostringstream line;
  line << "  " << c.kind;
  if (c.kind == "checkbox" || c.kind == "radio") {
    line << (c.check != 0 ? " [x] " : " [ ] ") << Quoted(c.text);
  } else if (c.kind == "combo" || c.kind == "list") {
    line << ":";
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      // The chosen entry stands in brackets, as in "combo: Front [Back] Both". The index is
      // compared as an int, so a negative selection matches no entry and nothing is bracketed.
      const bool selected = static_cast<int>(i) == c.selection;
      line << " " << (selected ? "[" : "") << card::Utf16ToUtf8(c.entries[i]) << (selected ? "]" : "");
    }
  } else if (c.kind == "trackbar" || c.kind == "updown") {
    line << " " << c.position << " (" << c.minimum << " to " << c.maximum << ")";
  } else {
    line << " " << Quoted(c.text);
  }
  if (c.readOnly) line << " (read-only)";
  if (!c.enabled) line << " (disabled)";
  return line.str();
}

}  // namespace

SheetCommandUser::SheetCommandUser(bool terminal, std::FILE* out)
    : host::TerminalUser(terminal ? host::TerminalPolicy::Ask : host::TerminalPolicy::DefaultAnswer, stdin, stderr),
      out_(out) {}

// The count goes up before printing, so DialogsShown includes the dialog being shown.
void SheetCommandUser::RunDialog(host::DialogSession& dialog) {
  ++dialogs_;
  std::fprintf(out_, "%s  (closed: its controls are not worked from the command line)\n", DialogText(dialog).c_str());
  // Flushed at once so that the text keeps its place among prompts, which go to stderr.
  std::fflush(out_);
}

std::string DialogText(const host::DialogSession& dialog) {
  std::ostringstream out;
  out << "dialog " << Quoted(dialog.Caption()) << "\n";
  for (const host::ControlView& control : dialog.Controls()) {
    if (control.visible) out << ControlLine(control) << "\n";
  }
  return out.str();
}

}  // namespace cardprint
