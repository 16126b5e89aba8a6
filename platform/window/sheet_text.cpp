// A property sheet as text, and changes to it given as text, for a user at a command line.
#include <cstdlib>

#include "host/text.h"
#include "host/front_end.h"
#include "host/window.h"
#include "platform/window/shown_text.h"

namespace host {
namespace {

using window::FoldCase;
using window::Plain;

// Turns a sheet into text and carries out one typed change on it, such as "Copies=3" or "push:2".
// ApplySheetChange tries whole-word commands first, then the two prefixes, and last splits
// ITEM=VALUE. It looks at the item's view before acting so that a refusal can name its exact
// cause; a false from the SheetSession call itself gets a more general message.
bool Number(const std::string& text, int* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (end == nullptr || *end != '\0') return false;
  *value = static_cast<int>(v);
  return true;
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  // The length runs from the first to the last non-space: in " a b " these are 1 and 3, which
  // gives 3 characters.
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

int FindItem(const SheetSession& sheet, const std::string& name) {
  int index = 0;
  // A wholly numeric name is taken as an index and returned without a range check, so callers must
  // compare it with the item count.
  if (Number(name, &index)) return index;
  std::vector<SheetItemView> items = sheet.Items();
  for (const SheetItemView& item : items) {
    // The item's access-key marks are removed, but the typed name is only case-folded, so "&Tray"
    // is matched by "tray".
    if (Plain(item.name) == FoldCase(name)) return item.index;
  }
  return -1;
}

}  // namespace

std::string SheetText(const SheetSession& sheet) { return FrontText(ViewOf(sheet)); }

bool ApplySheetChange(SheetSession& sheet, const std::string& change, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  std::string command = FoldCase(change);
  // fail returns false, so it runs, and writes the message, only when the action on its left has
  // failed.
  if (command == "apply") return sheet.Apply() || fail("the sheet is closed");
  if (command == "undo") return sheet.Undo() || fail("the sheet is closed");
  if (command == "revert") return sheet.Revert() || fail("the sheet is closed");
  if (command == "about") return sheet.About() || fail("the sheet has no About");
  for (const char* prefix : {"push:", "ext:"}) {
    std::string p(prefix);
    if (command.rfind(p, 0) == 0) {
      // FoldCase keeps the length, so the prefix can be cut from the original text, which keeps
      // the user's spelling for messages.
      const std::string name = Trimmed(change.substr(p.size()));
      int item = FindItem(sheet, name);
      if (item < 0 || item >= static_cast<int>(sheet.Items().size())) return fail("no item \"" + name + "\"");
      const SheetItemView view = sheet.Item(item);
      if (!view.enabled) return fail("\"" + name + "\" is disabled");
      if (p == "push:" && view.kind != "push") return fail("\"" + name + "\" is not a button");
      if (p == "ext:" && view.extPush.empty()) return fail("\"" + name + "\" has no button beside it");
      if (p == "ext:" && !view.extPushEnabled) return fail("the button beside \"" + name + "\" is disabled");
      bool done = p == "push:" ? sheet.Push(item) : sheet.PushExt(item);
      return done || fail("\"" + name + "\" cannot be pressed");
    }
  }
  std::size_t equals = change.find('=');
  if (equals == std::string::npos) {
    return fail("unknown change \"" + change + "\" (use ITEM=OPTION, push:ITEM, ext:ITEM, apply, undo, revert)");
  }
  // The first "=" splits, so the value may contain more of them: "Title=a=b" gives "Title" and
  // "a=b".
  std::string name = Trimmed(change.substr(0, equals));
  std::string value = Trimmed(change.substr(equals + 1));
  int item = FindItem(sheet, name);
  if (item < 0 || item >= static_cast<int>(sheet.Items().size())) return fail("no item \"" + name + "\"");
  SheetItemView view = sheet.Item(item);
  if (!view.enabled) return fail("\"" + name + "\" is disabled");
  int number = 0;
  if (view.kind == "updown" || view.kind == "trackbar" || view.kind == "scrollbar") {
    if (!Number(value, &number)) return fail("\"" + name + "\" takes a number");
    // SetNumber would clamp silently; checking here tells the user the range instead.
    if (number < view.minimum || number > view.maximum) {
      return fail("\"" + name + "\" takes " + std::to_string(view.minimum) + " to " + std::to_string(view.maximum));
    }
    return sheet.SetNumber(item, number) || fail("\"" + name + "\" cannot be set");
  }
  // Texts are tried before positions: with the options "1", "2" and "4", typing 2 selects the one
  // shown as "2", at index 1.
  for (std::size_t i = 0; i < view.options.size(); ++i) {
    if (Plain(view.options[i].text) == FoldCase(value)) {
      return sheet.Select(item, static_cast<int>(i)) || fail("option \"" + value + "\" is disabled");
    }
  }
  if (Number(value, &number)) {
    return sheet.Select(item, number) || fail("\"" + name + "\" has no usable option " + value);
  }
  return fail("\"" + name + "\" has no option \"" + value + "\"");
}

}  // namespace host
