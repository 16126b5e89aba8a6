// What is in front of the person, as text: every item and control with its number, kind, label, value and
// state, so a terminal user and a transcript read the same screen.
#include <algorithm>
#include <sstream>

#include "host/front_end.h"
#include "host/text.h"
#include "platform/window/shown_text.h"
#include "win/dialog.h"

namespace host {
namespace {

using window::ShownText;

// The quotes keep an empty text visible, as "".
std::string Quoted(const std::u16string& text) { return "\"" + ShownText(text) + "\""; }

// Turns the session's item kinds into the words shown to the reader. A kind without a case, such
// as "header" or "edit", passes through unchanged. SheetLines tests the returned words, so
// renaming "number" or "slider" here means changing its test too.
std::string ItemKindName(const std::string& kind) {
  if (kind == "2states" || kind == "3states") return "choice";
  if (kind == "combo") return "list";
  if (kind == "updown") return "number";
  if (kind == "trackbar" || kind == "scrollbar") return "slider";
  if (kind == "push") return "button";
  return kind;
}

void SheetLines(const FrontView& view, std::ostringstream& out) {
  out << "sheet " << Quoted(view.caption) << "\n";
  for (const SheetItemView& item : view.items) {
    // Hidden items are skipped, but the others keep their own index, so the printed numbers can
    // have gaps.
    if (item.hidden) continue;
    // A space before one-digit numbers lines them up with two-digit ones, and each level indents
    // the name by two spaces: level 2 gives four.
    out << (item.index < 10 ? " " : "") << item.index << " " << std::string(static_cast<std::size_t>(item.level) * 2, ' ')
        << ShownText(item.name);
    const std::string kind = ItemKindName(item.kind);
    if (kind != "header") out << "  " << kind;
    // For these kinds the selection is the value itself; in the branch below it is a position in
    // the options.
    if (kind == "number" || kind == "slider") {
      out << ": " << item.selection << " (" << item.minimum << " to " << item.maximum << ")";
    } else if (!item.options.empty()) {
      // The range test comes before the indexing: with three options 0 to 2 are valid, and -1 or 3
      // reads as "none".
      const bool selected = item.selection >= 0 && item.selection < static_cast<int>(item.options.size());
      out << ": " << (selected ? Quoted(item.options[static_cast<std::size_t>(item.selection)].text) : "none") << "  (";
      // A flag rather than i == 0, because option 0 may be hidden and the first one printed must
      // have no separator.
      bool first = true;
      for (std::size_t i = 0; i < item.options.size(); ++i) {
        if (item.options[i].hidden) continue;
        // The number is the option's place among all options, hidden ones included: if option 1 of
        // three is hidden, the line shows 0 and 2.
        out << (first ? "" : " | ") << i << " " << Quoted(item.options[i].text)
            << (item.options[i].enabled ? "" : " disabled");
        first = false;
      }
      out << ")";
    }
    if (!item.extPush.empty()) out << "  + button " << Quoted(item.extPush) << (item.extPushEnabled ? "" : " disabled");
    if (!item.enabled) out << "  -- disabled";
    out << "\n";
  }
}

// Splits at CR LF, a lone CR or a lone LF. The list starts with one empty line, so empty text
// gives one line, and a break at the end gives a last empty line: "a\r\nb\r\n" becomes "a", "b"
// and "".
std::vector<std::u16string> EditLines(const std::u16string& text) {
  std::vector<std::u16string> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Steps from the CR to its LF so that the pair makes one break, not two. The bounds test keeps
    // a CR at the very end from reading past the text.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    if (text[i] == u'\r' || text[i] == u'\n') {
      lines.emplace_back();
    } else {
      lines.back().push_back(text[i]);
    }
  }
  return lines;
}

// An id of -1 reads as 0xFFFF when held in 16 bits, so both forms count as having no number, as
// does 0.
bool HasNumber(const ControlView& c) { return c.id != -1 && c.id != 0xFFFF && c.id != 0; }

// Gives the control's text without a final newline, which ControlTree adds. Kinds that carry their
// own caption print that; lists, sliders, up-downs, edits and unlisted kinds also print the label
// that ViewOf found for them.
std::string ControlLine(const FrontControl& fc, const std::string& indent) {
  const ControlView& c = fc.control;
  std::ostringstream line;
  std::string number = HasNumber(c) ? std::to_string(c.id) : "";
  // Pads the number to a column of six: "1001" gets two spaces, no number gets six, and a number
  // of six or more digits still gets one.
  line << indent << number << std::string(number.size() < 6 ? 6 - number.size() : 1, ' ');
  const std::string label = fc.label.empty() ? "" : " " + Quoted(fc.label);
  if (c.kind == "checkbox") {
    // 1 is checked and 2 is the third, undetermined state; other values show as unchecked.
    line << "checkbox " << (c.check == 1 ? "[x] " : c.check == 2 ? "[-] " : "[ ] ") << Quoted(c.text);
  } else if (c.kind == "radio") {
    line << "radio " << (c.check == 1 ? "(*) " : "( ) ") << Quoted(c.text);
  } else if (c.kind == "button" || c.kind == "defbutton") {
    line << "button " << Quoted(c.text) << (c.kind == "defbutton" ? " (default)" : "");
  } else if (c.kind == "group") {
    line << "group " << Quoted(c.text);
  } else if (c.kind == "static") {
    line << "text " << Quoted(c.text);
  } else if (c.kind == "combo" || c.kind == "list") {
    // An empty list has no valid selection, so it reads "none" followed by empty brackets.
    const bool selected = c.selection >= 0 && c.selection < static_cast<int>(c.entries.size());
    line << "list" << label << ": " << (selected ? Quoted(c.entries[static_cast<std::size_t>(c.selection)]) : "none")
         << "  (";
    for (std::size_t i = 0; i < c.entries.size(); ++i) line << (i == 0 ? "" : " | ") << i << " " << Quoted(c.entries[i]);
    line << ")";
  } else if (c.kind == "trackbar") {
    line << "slider" << label << ": " << c.position << " (" << c.minimum << " to " << c.maximum << ")";
  } else if (c.kind == "updown") {
    line << "up-down" << label << ": " << c.position << " (" << c.minimum << " to " << c.maximum << ")";
  } else if (c.kind == "edit") {
    const std::vector<std::u16string> lines = EditLines(c.text);
    line << "edit" << label;
    if ((c.style & ES_MULTILINE) != 0) {
      line << ": " << lines.size() << (lines.size() == 1 ? " line" : " lines");
    } else {
      line << ": " << Quoted(c.text);
    }
    if (c.readOnly) line << " (read-only)";
    if (c.numberOnly) line << " (digits)";
    // The text lines follow the flags, so that "(read-only)" and "(digits)" stay on the first line
    // beside the line count.
    if ((c.style & ES_MULTILINE) != 0) {
      for (const std::u16string& text : lines) line << "\n" << indent << "        | " << ShownText(text);
    }
  } else {
    line << c.kind << label << ": " << Quoted(c.text);
  }
  if (!c.enabled) line << "  -- disabled";
  return line.str();
}

// Prints the visible controls whose group equals the given one, then goes into each group box with
// a deeper indent. A group is named by its position in view.controls, which is why i is passed
// down. GroupOf ignores invisible boxes, so skipping such a box here does not lose the controls
// inside it.
void ControlTree(const FrontView& view, int group, const std::string& indent, std::ostringstream& out) {
  for (std::size_t i = 0; i < view.controls.size(); ++i) {
    const FrontControl& fc = view.controls[i];
    if (fc.group != group || !fc.control.visible) continue;
    out << ControlLine(fc, indent) << "\n";
    if (fc.control.kind == "group") ControlTree(view, static_cast<int>(i), indent + "  ", out);
  }
}

// Where the dialog painted (previews, a logo): the box around every pixel that is not the background.
void PaintedSummary(const FrontView& view, std::ostringstream& out) {
  // The top left pixel is taken as the background; the test for an empty surface protects front().
  const COLORREF background = view.surface.empty() ? 0 : view.surface.front();
  // The box starts inside out, so the first painted pixel sets all four edges. If there is none,
  // right stays -1 and nothing is printed.
  int left = view.width, top = view.height, right = -1, bottom = -1;
  std::vector<COLORREF> colours;
  for (int y = 0; y < view.height; ++y) {
    for (int x = 0; x < view.width; ++x) {
      const COLORREF c = view.surface[static_cast<std::size_t>(y) * static_cast<std::size_t>(view.width) +
                                      static_cast<std::size_t>(x)];
      if (c == background) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
      // Collecting stops at 17 colours, which is enough to tell "16" from "many" and keeps the
      // linear search short.
      if (colours.size() <= 16 && std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
    }
  }
  if (right < 0) return;
  // Both edges belong to the box, hence the + 1: columns 10 to 19 are 10 pixels wide.
  out << "  painted: " << (right - left + 1) << " x " << (bottom - top + 1) << " pixels at (" << left << ", " << top
      << ") of " << view.width << " x " << view.height << ", "
      << (colours.size() > 16 ? "many" : std::to_string(colours.size())) << " colours\n";
}

void DialogLines(const FrontView& view, std::ostringstream& out) {
  out << "dialog " << Quoted(view.caption);
  if (view.templateId != 0) out << "  (template " << view.templateId << ")";
  if (view.ended) out << "  -- ended";
  out << "\n";
  // -1 is the group of controls that no group box holds, so the tree starts there.
  ControlTree(view, -1, "  ", out);
  // PaintedSummary indexes the surface by y * width + x, so it runs only when there is exactly one
  // entry for each pixel.
  if (view.surface.size() == static_cast<std::size_t>(view.width) * static_cast<std::size_t>(view.height)) {
    PaintedSummary(view, out);
  }
}

void BoxLines(const FrontView& view, std::ostringstream& out) {
  out << "message box " << Quoted(view.caption) << "\n";
  // EditLines is used here so that line breaks in the message keep the two-space indent on every
  // line.
  for (const std::u16string& line : EditLines(view.text)) out << "  " << Utf8(line) << "\n";
  out << "  buttons:";
  for (int button : view.buttons) out << " " << AnswerName(button) << (button == view.defaultButton ? " (default)" : "");
  out << "\n";
}

void FileLines(const FrontView& view, std::ostringstream& out) {
  out << "file dialog " << Quoted(view.caption) << "\n";
  if (!view.file.filters.empty()) {
    out << "  files:";
    for (std::size_t i = 0; i < view.file.filters.size(); ++i) {
      out << (i == 0 ? " " : " | ") << Utf8(view.file.filters[i].first) << " (" << Utf8(view.file.filters[i].second)
          << ")";
    }
    out << "\n";
  }
  if (!view.file.initialFile.empty()) out << "  file name: " << Quoted(view.file.initialFile) << "\n";
  out << "  answer: file PATH, or cancel\n";
}

}  // namespace

// Each kind's text ends with a newline, so Show adds none. A kind outside the switch gives an
// empty string.
std::string FrontText(const FrontView& view) {
  std::ostringstream out;
  switch (view.kind) {
    case FrontKind::Sheet: SheetLines(view, out); break;
    case FrontKind::Dialog: DialogLines(view, out); break;
    case FrontKind::MessageBox: BoxLines(view, out); break;
    case FrontKind::FileDialog: FileLines(view, out); break;
  }
  return out.str();
}

// The numbers in these commands are those FrontText prints: an item's index, a control's id, or
// the place of an option or entry in its list.
std::string FrontCommands(FrontKind kind) {
  switch (kind) {
    case FrontKind::Sheet:
      return "ITEM=OPTION           choose an option by its text or number (a number for a number item)\n"
             "push ITEM             press a button item (its dialog opens)\n"
             "ext ITEM              press the button beside an item\n"
             "apply | undo | revert | about\n"
             "ok | cancel           close the sheet\n"
             "ITEM is the item's number or name.\n";
    case FrontKind::Dialog:
      return "click C               press a button, check box or radio button\n"
             "check C | uncheck C   set a check box\n"
             "pick C ENTRY          choose a list entry by its text or number\n"
             "type C TEXT           replace an edit's text, then leave it\n"
             "add C TEXT            type at the end of an edit, then leave it\n"
             "slide C N             move a slider\n"
             "up C [N] | down C [N] step an up-down\n"
             "focus C | leave       move the focus\n"
             "close                 the caption's close box\n"
             "C is the control's number, its text or its label.\n";
    case FrontKind::MessageBox:
      return "ok | cancel | yes | no | abort | retry | ignore | try | continue   press that button\n"
             "(an empty line presses the default button)\n";
    case FrontKind::FileDialog:
      return "file PATH             open that file (a path alone, with a /, answers too)\n"
             "cancel                close the dialog without a file\n";
  }
  return "";
}

TextOutput::TextOutput(std::FILE* out) : out_(out) {}

void TextOutput::Show(const FrontView& view) {
  // The text goes through "%s" because captions and labels may hold percent signs, which must not
  // be read as formats.
  std::fprintf(out_, "%s", FrontText(view).c_str());
  // Flushed at once, so that a reader behind a pipe sees the screen before having to answer it.
  std::fflush(out_);
}

// Unlike Show, this adds the newline itself, so the line is passed without one.
void TextOutput::Say(const std::string& line) {
  std::fprintf(out_, "%s\n", line.c_str());
  std::fflush(out_);
}

}  // namespace host
