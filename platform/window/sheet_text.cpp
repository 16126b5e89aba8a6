// A property sheet as text, and changes to it given as text, for a user at a command line.
#include <cstdlib>
#include <sstream>

#include "host/text.h"
#include "host/window.h"

namespace host {
namespace {

std::u16string WithoutAccelerator(const std::u16string& text) {
  std::u16string out;
  for (char16_t c : text) {
    if (c != u'&') out.push_back(c);
  }
  return out;
}

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return text;
}

bool Number(const std::string& text, int* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (end == nullptr || *end != '\0') return false;
  *value = static_cast<int>(v);
  return true;
}

int FindItem(const SheetSession& sheet, const std::string& name) {
  int index = 0;
  if (Number(name, &index)) return index;
  std::vector<SheetItemView> items = sheet.Items();
  for (const SheetItemView& item : items) {
    if (Lower(Utf8(WithoutAccelerator(item.name))) == Lower(name)) return item.index;
  }
  return -1;
}

}  // namespace

std::string SheetText(const SheetSession& sheet) {
  std::ostringstream out;
  out << Utf8(sheet.Title()) << "\n";
  for (const SheetItemView& item : sheet.Items()) {
    if (item.hidden) continue;
    out << (item.index < 10 ? " " : "") << item.index << " " << std::string(static_cast<std::size_t>(item.level) * 2, ' ')
        << Utf8(item.name);
    if (item.kind == "push") {
      out << " [button]";
    } else if (item.kind == "updown" || item.kind == "trackbar" || item.kind == "scrollbar") {
      out << ": " << item.selection << " (" << item.minimum << " to " << item.maximum << ")";
    } else if (!item.options.empty()) {
      out << ":";
      for (std::size_t i = 0; i < item.options.size(); ++i) {
        if (item.options[i].hidden) continue;
        std::string text = Utf8(WithoutAccelerator(item.options[i].text));
        bool selected = static_cast<int>(i) == item.selection;
        out << " " << (selected ? "[" : "") << text << (selected ? "]" : "") << (item.options[i].enabled ? "" : "(disabled)");
      }
    }
    if (!item.extPush.empty()) {
      out << "  <" << Utf8(item.extPush) << (item.extPushEnabled ? "" : " (disabled)") << ">";
    }
    if (!item.enabled) out << "  (disabled)";
    out << "\n";
  }
  return out.str();
}

bool ApplySheetChange(SheetSession& sheet, const std::string& change, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  std::string command = Lower(change);
  if (command == "apply") return sheet.Apply() || fail("the sheet is closed");
  if (command == "undo") return sheet.Undo() || fail("the sheet is closed");
  if (command == "revert") return sheet.Revert() || fail("the sheet is closed");
  if (command == "about") return sheet.About() || fail("the sheet has no About");
  for (const char* prefix : {"push:", "ext:"}) {
    std::string p(prefix);
    if (command.rfind(p, 0) == 0) {
      int item = FindItem(sheet, change.substr(p.size()));
      if (item < 0) return fail("no item \"" + change.substr(p.size()) + "\"");
      bool done = p == "push:" ? sheet.Push(item) : sheet.PushExt(item);
      return done || fail("\"" + change.substr(p.size()) + "\" cannot be pressed (not a button, or disabled)");
    }
  }
  std::size_t equals = change.find('=');
  if (equals == std::string::npos) {
    return fail("unknown change \"" + change + "\" (use ITEM=OPTION, push:ITEM, ext:ITEM, apply, undo, revert)");
  }
  std::string name = change.substr(0, equals);
  std::string value = change.substr(equals + 1);
  int item = FindItem(sheet, name);
  if (item < 0) return fail("no item \"" + name + "\"");
  SheetItemView view = sheet.Item(item);
  if (!view.enabled) return fail("\"" + name + "\" is disabled");
  int number = 0;
  if (view.kind == "updown" || view.kind == "trackbar" || view.kind == "scrollbar") {
    if (!Number(value, &number)) return fail("\"" + name + "\" takes a number");
    if (number < view.minimum || number > view.maximum) {
      return fail("\"" + name + "\" takes " + std::to_string(view.minimum) + " to " + std::to_string(view.maximum));
    }
    return sheet.SetNumber(item, number) || fail("\"" + name + "\" cannot be set");
  }
  for (std::size_t i = 0; i < view.options.size(); ++i) {
    if (Lower(Utf8(WithoutAccelerator(view.options[i].text))) == Lower(value)) {
      return sheet.Select(item, static_cast<int>(i)) || fail("option \"" + value + "\" is disabled");
    }
  }
  if (Number(value, &number)) {
    return sheet.Select(item, number) || fail("\"" + name + "\" has no usable option " + value);
  }
  return fail("\"" + name + "\" has no option \"" + value + "\"");
}

}  // namespace host
