// What rc2table keeps of an .rc file.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rc {

struct StringEntry {
  int id = 0;
  std::u16string text;
  int line = 0;
};

// A style or coordinate as written, and its value when every part of it is known.
struct Expression {
  std::string text;
  std::optional<long> value;
};

struct Control {
  std::string kind;        // CONTROL, LTEXT, PUSHBUTTON, EDITTEXT, ...
  std::u16string text;     // caption; for ICON-like controls with a numeric text, that number written out
  int id = 0;
  std::u16string className;
  Expression style;
  Expression exStyle;
  int x = 0, y = 0, cx = 0, cy = 0;
  int line = 0;
};

struct Dialog {
  int id = 0;
  bool extended = true;  // DIALOGEX, else DIALOG
  int x = 0, y = 0, cx = 0, cy = 0;
  Expression style;
  Expression exStyle;
  std::u16string caption;
  std::u16string fontName;
  int fontSize = 0;
  std::vector<Control> controls;
  int line = 0;
};

struct ResourceFile {
  std::vector<StringEntry> strings;
  std::vector<Dialog> dialogs;
};

}  // namespace rc
