// Dialogs and controls made from the templates the resource converter compiled into a module.
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/window/window_objects.h"

namespace window {
namespace {

struct StyleName {
  std::string_view name;
  DWORD value;
};

// Window, dialog and control styles share one table though their bits overlap, so a value has a
// meaning only together with the kind of control. Names must match exactly, case included.
constexpr StyleName kStyleNames[] = {
    {"WS_OVERLAPPED", WS_OVERLAPPED}, {"WS_POPUP", WS_POPUP}, {"WS_CHILD", WS_CHILD},
    {"WS_VISIBLE", WS_VISIBLE}, {"WS_DISABLED", WS_DISABLED}, {"WS_CAPTION", WS_CAPTION},
    {"WS_BORDER", WS_BORDER}, {"WS_VSCROLL", WS_VSCROLL}, {"WS_HSCROLL", WS_HSCROLL},
    {"WS_SYSMENU", WS_SYSMENU}, {"WS_GROUP", WS_GROUP}, {"WS_TABSTOP", WS_TABSTOP},
    {"WS_EX_CONTEXTHELP", WS_EX_CONTEXTHELP}, {"DS_MODALFRAME", DS_MODALFRAME}, {"DS_SETFONT", DS_SETFONT},
    {"DS_3DLOOK", DS_3DLOOK}, {"DS_CENTER", DS_CENTER}, {"DS_SHELLFONT", DS_SHELLFONT},
    {"BS_PUSHBUTTON", BS_PUSHBUTTON}, {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON}, {"BS_CHECKBOX", BS_CHECKBOX},
    {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX}, {"BS_RADIOBUTTON", BS_RADIOBUTTON}, {"BS_3STATE", BS_3STATE},
    {"BS_AUTO3STATE", BS_AUTO3STATE}, {"BS_GROUPBOX", BS_GROUPBOX}, {"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON},
    {"ES_LEFT", ES_LEFT}, {"ES_MULTILINE", ES_MULTILINE}, {"ES_AUTOHSCROLL", ES_AUTOHSCROLL},
    {"ES_AUTOVSCROLL", 0x40}, {"ES_READONLY", ES_READONLY}, {"ES_WANTRETURN", ES_WANTRETURN},
    {"ES_NUMBER", ES_NUMBER}, {"SS_LEFT", SS_LEFT}, {"SS_CENTER", SS_CENTER}, {"SS_RIGHT", SS_RIGHT},
    {"SS_ICON", SS_ICON}, {"SS_BITMAP", SS_BITMAP}, {"CBS_DROPDOWN", CBS_DROPDOWN},
    {"CBS_DROPDOWNLIST", CBS_DROPDOWNLIST}, {"CBS_SORT", CBS_SORT}, {"TBS_AUTOTICKS", TBS_AUTOTICKS},
    {"TBS_VERT", TBS_VERT}, {"TBS_HORZ", TBS_HORZ}, {"TBS_BOTH", TBS_BOTH}, {"TBS_NOTICKS", TBS_NOTICKS},
    {"UDS_WRAP", UDS_WRAP}, {"UDS_SETBUDDYINT", UDS_SETBUDDYINT}, {"UDS_ALIGNRIGHT", UDS_ALIGNRIGHT},
    {"UDS_AUTOBUDDY", UDS_AUTOBUDDY}, {"UDS_ARROWKEYS", UDS_ARROWKEYS}, {"UDS_HORZ", UDS_HORZ},
    {"UDS_NOTHOUSANDS", UDS_NOTHOUSANDS},
};

bool LookUp(std::string_view name, DWORD* value) {
  for (const StyleName& entry : kStyleNames) {
    if (entry.name == name) {
      *value = entry.value;
      return true;
    }
  }
  char* end = nullptr;
  std::string text(name);
  // A name not in the table may be a plain number. Base 0 goes by the prefix: "0x40" gives 64,
  // "010" gives 8.
  unsigned long number = std::strtoul(text.c_str(), &end, 0);
  // The whole token has to be a number, so "12abc" is refused and does not count as 12.
  if (!text.empty() && end != nullptr && *end == '\0') {
    *value = static_cast<DWORD>(number);
    return true;
  }
  return false;  // names we do not know change nothing
}

std::u16string FromResource(const char16_t* text) { return text == nullptr ? std::u16string() : std::u16string(text); }

bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Just A to Z are folded, by adding 32 ('A' is 65, 'a' is 97). Other letters have to match
    // exactly.
    char16_t x = a[i] >= u'A' && a[i] <= u'Z' ? static_cast<char16_t>(a[i] + 32) : a[i];
    char16_t y = b[i] >= u'A' && b[i] <= u'Z' ? static_cast<char16_t>(b[i] + 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

ControlKind KindOfButtonStyle(DWORD style, bool* autoButton) {
  // The button type is one number in the low bits and not a set of flags, so it is masked out and
  // compared whole. autoButton is set for the automatic types and left alone for the others, so it
  // must start as false.
  switch (style & BS_TYPEMASK) {
    case BS_DEFPUSHBUTTON: return ControlKind::DefButton;
    case BS_CHECKBOX: case BS_3STATE: return ControlKind::CheckBox;
    case BS_AUTOCHECKBOX: case BS_AUTO3STATE: *autoButton = true; return ControlKind::CheckBox;
    case BS_RADIOBUTTON: return ControlKind::Radio;
    case BS_AUTORADIOBUTTON: *autoButton = true; return ControlKind::Radio;
    case BS_GROUPBOX: return ControlKind::Group;
    default: return ControlKind::Button;
  }
}

// The kind and the implied styles of one template statement.
void Classify(const host::DialogControlResource& resource, Control* control) {
  // A missing kind becomes an empty one, which matches no statement name and falls through to the
  // branch that goes by class name.
  std::string_view kind = resource.kind == nullptr ? "" : resource.kind;
  // Each control starts as a visible child. The template can take these bits off again with NOT,
  // as ParseStyle works on top of them.
  DWORD base = WS_CHILD | WS_VISIBLE;
  auto parse = [&](DWORD implied) { control->style = ParseStyle(resource.styleText, base | implied); };
  if (kind == "LTEXT" || kind == "RTEXT" || kind == "CTEXT" || kind == "ICON") {
    parse(kind == "RTEXT" ? SS_RIGHT : kind == "CTEXT" ? SS_CENTER : SS_LEFT);
    control->kind = ControlKind::Static;
  } else if (kind == "GROUPBOX") {
    parse(BS_GROUPBOX);
    control->kind = ControlKind::Group;
  } else if (kind == "PUSHBUTTON" || kind == "DEFPUSHBUTTON" || kind == "CHECKBOX" || kind == "AUTOCHECKBOX" ||
             kind == "RADIOBUTTON" || kind == "AUTORADIOBUTTON" || kind == "STATE3" || kind == "AUTO3STATE") {
    DWORD implied = kind == "DEFPUSHBUTTON"     ? BS_DEFPUSHBUTTON
                    : kind == "CHECKBOX"        ? BS_CHECKBOX
                    : kind == "AUTOCHECKBOX"    ? BS_AUTOCHECKBOX
                    : kind == "RADIOBUTTON"     ? BS_RADIOBUTTON
                    : kind == "AUTORADIOBUTTON" ? BS_AUTORADIOBUTTON
                    : kind == "STATE3"          ? BS_3STATE
                    : kind == "AUTO3STATE"      ? BS_AUTO3STATE
                                                : BS_PUSHBUTTON;
    parse(implied | WS_TABSTOP);
    // The kind follows from the finished style and not from the statement, so parse has to run
    // first. A PUSHBUTTON whose style text names BS_AUTOCHECKBOX becomes a check box that toggles
    // as an automatic one.
    control->kind = KindOfButtonStyle(control->style, &control->autoButton);
  } else if (kind == "EDITTEXT") {
    parse(WS_TABSTOP | WS_BORDER);
    control->kind = ControlKind::Edit;
  } else if (kind == "COMBOBOX") {
    parse(WS_TABSTOP);
    control->kind = ControlKind::Combo;
  } else if (kind == "LISTBOX") {
    parse(WS_TABSTOP);
    control->kind = ControlKind::List;
  } else {
    // Here the class name decides, in any mix of upper and lower case. No tab stop is implied,
    // unlike for the statements above, so the template has to name WS_TABSTOP itself.
    parse(0);
    std::u16string cls = FromResource(resource.className);
    if (EqualNoCase(cls, WSTR("Button"))) {
      control->kind = KindOfButtonStyle(control->style, &control->autoButton);
    } else if (EqualNoCase(cls, WSTR("Edit"))) {
      control->kind = ControlKind::Edit;
    } else if (EqualNoCase(cls, WSTR("Static"))) {
      control->kind = ControlKind::Static;
    } else if (EqualNoCase(cls, WSTR("ComboBox"))) {
      control->kind = ControlKind::Combo;
    } else if (EqualNoCase(cls, WSTR("ListBox"))) {
      control->kind = ControlKind::List;
    } else if (EqualNoCase(cls, TRACKBAR_CLASSW)) {
      control->kind = ControlKind::Trackbar;
    } else if (EqualNoCase(cls, UPDOWN_CLASSW)) {
      control->kind = ControlKind::UpDown;
    } else {
      control->kind = ControlKind::Other;
    }
  }
}

}  // namespace

// Reads the names from left to right on top of initial; each adds its bits, or takes them off
// after NOT. With WS_CHILD and WS_VISIBLE as the start, "NOT WS_VISIBLE | WS_DISABLED" leaves
// WS_CHILD and WS_DISABLED.
DWORD ParseStyle(const char* text, DWORD initial) {
  DWORD style = initial;
  if (text == nullptr) return style;
  std::string_view rest(text);
  bool negate = false;
  while (!rest.empty()) {
    std::size_t start = rest.find_first_not_of(" \t|");
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    std::size_t end = rest.find_first_of(" \t|");
    std::string_view token = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    if (token == "NOT") {
      // The continue skips the reset at the end of the loop, which is what carries the NOT over to
      // the next token.
      negate = true;
      continue;
    }
    DWORD value = 0;
    if (LookUp(token, &value)) {
      if (negate) {
        style &= ~value;
      } else {
        style |= value;
      }
    }
    // A NOT holds for one token only and is used up even by a name that is not known, so it cannot
    // reach the name after that.
    negate = false;
  }
  return style;
}

namespace {

// Base units of the 8-point template font: 6 pixels across and 13 down per 4 and 8 dialog units, rounded
// to the nearest pixel (halves away from zero) as MulDiv rounds them.
LONG Scaled(int v, int base, int units) {
  // The product is taken in 64 bits, so a large unit count cannot overflow before the division.
  long long n = static_cast<long long>(v) * base;
  // Half a divisor is added away from zero, because integer division cuts towards zero. 3 units
  // across give (18 + 2) / 4 = 5 for the exact 4.5, and -3 gives -5.
  long long q = (n < 0 ? n - units / 2 : n + units / 2) / units;
  return static_cast<LONG>(q);
}
LONG UnitsAcross(int v) { return Scaled(v, 6, 4); }
LONG UnitsDown(int v) { return Scaled(v, 13, 8); }

}  // namespace

RECT DialogUnitsToPixels(int x, int y, int cx, int cy) {
  // A window made from a template gets its position and its size converted each on its own.
  LONG left = UnitsAcross(x), top = UnitsDown(y);
  // With x and cx both 1, left is 2 and the width is 2, so right is 4. Converting the right edge,
  // 2 units, in one go would give 3.
  return RECT{left, top, left + UnitsAcross(cx), top + UnitsDown(cy)};
}

RECT DialogRectToPixels(const RECT& units) {
  // Each edge is converted by itself, so a width can come out a pixel apart from the one
  // DialogUnitsToPixels gives.
  return RECT{UnitsAcross(units.left), UnitsDown(units.top), UnitsAcross(units.right), UnitsDown(units.bottom)};
}

bool BuildDialog(const host::DialogResource& resource, Dialog* dialog) {
  dialog->templateId = resource.id;
  dialog->caption = FromResource(resource.caption);
  dialog->style = ParseStyle(resource.styleText, 0);
  dialog->exStyle = ParseStyle(resource.exStyleText, 0);
  // With the origin at 0, 0 the right and bottom edges are the size in pixels.
  RECT size = DialogUnitsToPixels(0, 0, resource.cx, resource.cy);
  dialog->width = size.right;
  dialog->height = size.bottom;
  // The dialog's own handle is made with -1, which cannot clash with the control indexes passed
  // below.
  dialog->hwnd = NewHandle(dialog, -1);
  // The vector gets its full size before the handles are made, so a control keeps its index and
  // its address while the loop fills it in.
  dialog->controls.resize(resource.controlCount);
  for (std::size_t i = 0; i < resource.controlCount; ++i) {
    const host::DialogControlResource& r = resource.controls[i];
    Control& control = dialog->controls[i];
    control.id = r.id;
    control.text = FromResource(r.text);
    // Classify fills in control.style, so it must run before the enabled and visible flags are
    // read from it.
    Classify(r, &control);
    control.enabled = (control.style & WS_DISABLED) == 0;
    control.visible = (control.style & WS_VISIBLE) != 0;
    control.rect = DialogUnitsToPixels(r.x, r.y, r.cx, r.cy);
    if (control.kind == ControlKind::UpDown) {
      control.minimum = 100;  // the common control's own default range runs downwards
      control.maximum = 0;
    }
    control.hwnd = NewHandle(dialog, static_cast<int>(i));
  }
  // An up-down that takes its neighbour as buddy takes the control before it in the template.
  for (std::size_t i = 1; i < dialog->controls.size(); ++i) {
    Control& control = dialog->controls[i];
    if (control.kind == ControlKind::UpDown && (control.style & UDS_AUTOBUDDY) != 0) {
      // The neighbour's handle exists by now, since the loop above has made them all. Starting at
      // 1 leaves out a first control, which has nothing before it.
      control.buddy = dialog->controls[i - 1].hwnd;
    }
  }
  return true;
}

}  // namespace window
