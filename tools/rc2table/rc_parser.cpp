/*
 * Reads a tokenized resource script by recursive descent and collects its string tables and
 * dialogs. Before parsing, the numeric #define values of included headers are gathered into one
 * map; the script's own are added as the parser reaches them. Ids and coordinates must come out as
 * known numbers, while styles may stay as text. A #define value goes through the same expression
 * code, in a small parser of its own. The first error ends the run with a file and line message.
 */
#include "rc_parser.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "rc_lexer.h"

namespace rc {
namespace {

// For messages only: each UTF-16 unit outside ASCII becomes '?', so a surrogate pair shows as two.
std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// Declared ahead because Parser calls it and it builds a Parser itself.
void ApplyDefine(const std::string& path, const std::string& directive, std::map<std::string, long>& defines);

class Parser {
 public:
  Parser(std::string path, std::vector<Token> tokens, std::map<std::string, long> defines)
      : path_(std::move(path)), tokens_(std::move(tokens)), defines_(std::move(defines)) {}

  bool Run(ResourceFile& out) {
    // These live for the whole run, so an id repeated in a second STRINGTABLE is caught too.
    // Strings and dialogs are checked apart and may share a number.
    std::set<int> stringIds, dialogIds;
    while (Peek().kind != TokenKind::End) {
      const Token& t = Peek();
      if (t.kind == TokenKind::Directive) {
        if (!Directive(Next())) return false;
        continue;
      }
      if (IsName("STRINGTABLE")) {
        Next();
        if (!StringTable(out, stringIds)) return false;
        continue;
      }
      if (IsName("LANGUAGE")) {
        SkipLine(Next().line);
        continue;
      }
      // "<id> <TYPE> ..." resources.
      if (t.kind != TokenKind::Name && t.kind != TokenKind::Number) return Fail(t, "unexpected '" + t.text + "'");
      Token idToken = Next();
      const Token& type = Peek();
      if (type.kind == TokenKind::Name && (type.text == "DIALOGEX" || type.text == "DIALOG")) {
        Dialog dialog;
        dialog.extended = type.text == "DIALOGEX";
        dialog.line = idToken.line;
        Next();
        // The id is resolved only once the resource is known to be a dialog, so an icon or menu
        // may have a name that no header defines.
        if (!Resolve(idToken, dialog.id)) return false;
        if (!dialogIds.insert(dialog.id).second) return Fail(idToken, "dialog " + std::to_string(dialog.id) + " twice");
        if (!DialogTemplate(dialog)) return false;
        out.dialogs.push_back(std::move(dialog));
        continue;
      }
      // Any other resource: its own line, and its block when it has one.
      int line = type.line;
      SkipLine(line);
      // Statement lines between a resource's head and its block need no code of their own.
      // FILEVERSION 1,0,0,1 is read as an id and a type and skipped by line, and the last such
      // line takes the block with it.
      if (IsBlockStart()) SkipBlock();
    }
    return true;
  }

  const std::string& error() const { return error_; }

 private:
  // Looking past the end gives the End token, so lookahead needs no checks by the caller.
  const Token& Peek(std::size_t ahead = 0) const {
    std::size_t at = pos_ + ahead;
    return at < tokens_.size() ? tokens_[at] : tokens_.back();
  }
  Token Next() {
    Token t = Peek();
    // Stays on the End token however often it is called, so loops that call Next must test for End
    // themselves.
    if (pos_ < tokens_.size() - 1) ++pos_;
    return t;
  }
  bool IsName(const char* name) const { return Peek().kind == TokenKind::Name && Peek().text == name; }
  bool IsPunct(const char* p) const { return Peek().kind == TokenKind::Punct && Peek().text == p; }
  bool IsBlockStart() const { return IsName("BEGIN") || IsPunct("{"); }
  bool IsBlockEnd() const { return IsName("END") || IsPunct("}"); }

  bool Fail(const Token& at, const std::string& what) {
    error_ = path_ + ":" + std::to_string(at.line) + ": " + what;
    return false;
  }

  // Tokens carry no line ends, so their line numbers are the only way to tell where a line stops.
  void SkipLine(int line) {
    while (Peek().kind != TokenKind::End && Peek().line == line) Next();
  }

  // Must be called on the opening BEGIN or brace. The body runs once before depth is tested, which
  // lifts depth to 1; nested blocks raise it further, and the END that matches the first brings it
  // back to 0.
  void SkipBlock() {
    int depth = 0;
    do {
      if (IsBlockStart()) ++depth;
      if (IsBlockEnd()) --depth;
      Next();
    } while (depth > 0 && Peek().kind != TokenKind::End);
  }

  bool Directive(const Token& t) {
    // The value holds from this point on and replaces one of the same name from a header.
    ApplyDefine(path_, t.text, defines_);
    return true;  // #include was read before; other directives change nothing here
  }

 public:
  // The whole input is one expression with a known value.
  bool WholeValue(long& value) {
    Expression e;
    // Leftover tokens make the whole value unusable, so "1 2" is rejected rather than read as 1.
    if (!ParseExpression(e) || !e.value || Peek().kind != TokenKind::End) return false;
    value = *e.value;
    return true;
  }

 private:
  bool StringTable(ResourceFile& out, std::set<int>& ids) {
    while (!IsBlockStart()) {
      if (Peek().kind == TokenKind::End) return Fail(Peek(), "STRINGTABLE without BEGIN");
      Next();  // options such as DISCARDABLE or LANGUAGE
    }
    Next();
    while (!IsBlockEnd()) {
      if (Peek().kind == TokenKind::End) return Fail(Peek(), "STRINGTABLE without END");
      // Lets a table define names between its entries, for the entries after them.
      if (Peek().kind == TokenKind::Directive) {
        Directive(Next());
        continue;
      }
      Token at = Peek();
      // The id may be computed: with IDS_BASE at 100, IDS_BASE + 1 gives 101.
      Expression idExpression;
      if (!ParseExpression(idExpression)) return false;
      if (!idExpression.value) return Fail(at, "unknown string id '" + idExpression.text + "'");
      // The comma between id and text is optional.
      if (IsPunct(",")) Next();
      if (Peek().kind != TokenKind::String) return Fail(Peek(), "string " + idExpression.text + " has no text");
      StringEntry entry;
      entry.id = static_cast<int>(*idExpression.value);
      entry.text = Next().value;
      entry.line = at.line;
      // String ids are 16-bit in Windows resources. This also turns away negative ids such as
      // IDC_STATIC.
      if (entry.id < 0 || entry.id > 65535) return Fail(at, "string id out of range");
      if (!ids.insert(entry.id).second) return Fail(at, "string " + std::to_string(entry.id) + " twice");
      out.strings.push_back(std::move(entry));
    }
    Next();
    return true;
  }

  bool DialogTemplate(Dialog& dialog) {
    int* place[] = {&dialog.x, &dialog.y, &dialog.cx, &dialog.cy};
    for (int i = 0; i < 4; ++i) {
      // The first coordinate follows the type keyword directly; a comma is required only before
      // the other three.
      if (i > 0 && !Expect(",")) return false;
      if (!Integer(*place[i])) return false;
    }
    // Read only to get past it; the model has no place for it.
    if (IsPunct(",")) {  // help id
      Next();
      int helpId;
      if (!Integer(helpId)) return false;
    }
    while (!IsBlockStart()) {
      const Token& t = Peek();
      if (t.kind == TokenKind::End) return Fail(t, "dialog without BEGIN");
      if (t.kind != TokenKind::Name) return Fail(t, "unexpected '" + t.text + "' in dialog options");
      std::string option = Next().text;
      if (option == "STYLE") {
        // A style constant missing from the defines is no error: the text is kept and the value
        // stays empty.
        if (!ParseExpression(dialog.style)) return false;
      } else if (option == "EXSTYLE") {
        if (!ParseExpression(dialog.exStyle)) return false;
      } else if (option == "CAPTION") {
        if (Peek().kind != TokenKind::String) return Fail(Peek(), "CAPTION needs a string");
        dialog.caption = Next().value;
      } else if (option == "FONT") {
        if (!Integer(dialog.fontSize) || !Expect(",")) return false;
        if (Peek().kind != TokenKind::String) return Fail(Peek(), "FONT needs a name");
        dialog.fontName = Next().value;
        while (IsPunct(",")) {  // weight, italic, charset
          Next();
          // These numbers are parsed so that the position moves past them, then dropped.
          Expression ignored;
          if (!ParseExpression(ignored)) return false;
        }
      } else {
        // `t` still refers to the option's own token, because Next only moves the position and
        // leaves the token list alone.
        SkipLine(t.line);  // MENU, CLASS, LANGUAGE, CHARACTERISTICS, VERSION
      }
    }
    Next();
    while (!IsBlockEnd()) {
      if (Peek().kind == TokenKind::End) return Fail(Peek(), "dialog without END");
      Control control;
      if (!ControlStatement(control)) return false;
      // Script order is kept; in Windows it is also the tab order of the dialog.
      dialog.controls.push_back(std::move(control));
    }
    Next();
    return true;
  }

  // Handles three layouts. Text controls begin with their caption, plain ones begin with the id,
  // and CONTROL has a caption, then puts class and style between the id and the coordinates.
  bool ControlStatement(Control& control) {
    static const std::set<std::string> kTextControls = {
        "LTEXT",       "RTEXT",  "CTEXT",         "PUSHBUTTON", "DEFPUSHBUTTON",   "GROUPBOX", "CHECKBOX",
        "AUTOCHECKBOX", "STATE3", "AUTO3STATE",   "RADIOBUTTON", "AUTORADIOBUTTON", "PUSHBOX"};
    static const std::set<std::string> kPlainControls = {"EDITTEXT", "COMBOBOX", "LISTBOX", "SCROLLBAR"};
    const Token& t = Peek();
    if (t.kind != TokenKind::Name) return Fail(t, "expected a control, found '" + t.text + "'");
    control.kind = Next().text;
    control.line = t.line;
    bool generic = control.kind == "CONTROL";
    bool icon = control.kind == "ICON";
    if (generic || icon || kTextControls.count(control.kind)) {
      if (Peek().kind == TokenKind::String) {
        control.text = Next().value;
      } else {
        Expression text;
        if (!ParseExpression(text)) return false;
        // The expression is kept as written, so an icon given by name keeps the name and not its
        // number. Its characters are widened one by one.
        control.text = std::u16string(text.text.begin(), text.text.end());
      }
      if (!Expect(",")) return false;
    } else if (!kPlainControls.count(control.kind)) {
      return Fail(t, "unknown control '" + control.kind + "'");
    }
    // Ids are not checked for repeats, since many static controls share IDC_STATIC, which is -1.
    if (!Integer(control.id)) return false;
    if (generic) {
      if (!Expect(",")) return false;
      if (Peek().kind == TokenKind::String) {
        control.className = Next().value;
      } else if (Peek().kind == TokenKind::Name) {
        std::string name = Next().text;
        control.className = std::u16string(name.begin(), name.end());
      } else {
        return Fail(Peek(), "CONTROL needs a class");
      }
      // CONTROL has its style here, before the coordinates, so the optional part below must not
      // read it again.
      if (!Expect(",") || !ParseExpression(control.style)) return false;
    }
    int* place[] = {&control.x, &control.y, &control.cx, &control.cy};
    int required = icon ? 2 : 4;
    for (int i = 0; i < 4; ++i) {
      // An icon may stop after x and y. With only 7, 7 given, cx and cy keep their 0.
      if (i >= required && !IsPunct(",")) break;
      if (!Expect(",") || !Integer(*place[i])) return false;
    }
    Expression* optional[] = {&control.style, &control.exStyle};
    // Starts at the extended style for CONTROL and at the plain style for the others, so a first
    // extra value lands in the right field.
    for (int i = generic ? 1 : 0; i < 2 && IsPunct(","); ++i) {
      Next();
      if (!ParseExpression(*optional[i])) return false;
    }
    if (IsPunct(",")) {  // help id
      Next();
      Expression ignored;
      if (!ParseExpression(ignored)) return false;
    }
    return true;
  }

  bool Expect(const char* punct) {
    if (IsPunct(punct)) {
      Next();
      return true;
    }
    return Fail(Peek(), std::string("expected '") + punct + "' before '" + Peek().text + "'");
  }

  // Takes a single token and no expression, because Run has already consumed the dialog id when it
  // learns the type.
  bool Resolve(const Token& t, int& value) {
    if (t.kind == TokenKind::Number) {
      value = static_cast<int>(t.number);
      return true;
    }
    auto it = defines_.find(t.text);
    if (it == defines_.end()) return Fail(t, "unknown name '" + t.text + "'");
    value = static_cast<int>(it->second);
    return true;
  }

  bool Integer(int& value) {
    // Copied before parsing, so that the message names the line where the expression starts and
    // not where it ended.
    Token at = Peek();
    Expression e;
    if (!ParseExpression(e)) return false;
    // Unlike a style, a coordinate or id with an unknown name is an error.
    if (!e.value) return Fail(at, "'" + e.text + "' is not a known number");
    value = static_cast<int>(*e.value);
    return true;
  }

  // operand { ('|' | '+' | '-' | '&') operand }; NOT and unary minus and parentheses allowed.
  bool ParseExpression(Expression& e) {
    e = Expression{};
    long value = 0;
    bool known = true;
    // 0 marks the first operand, which is taken as it is.
    char op = 0;
    for (;;) {
      long operand = 0;
      bool operandKnown = true;
      std::string text;
      if (!Operand(text, operand, operandKnown)) return false;
      e.text += text;
      known = known && operandKnown;
      // Operators apply strictly from left to right with no precedence: 1 | 1 + 1 becomes 1, then
      // 2. After one unknown operand the value is given up, but the text is still collected to the
      // end.
      if (known) {
        switch (op) {
          case 0: value = operand; break;
          case '|': value |= operand; break;
          case '+': value += operand; break;
          case '-': value -= operand; break;
          case '&': value &= operand; break;
        }
      }
      if (Peek().kind == TokenKind::Punct &&
          (Peek().text == "|" || Peek().text == "+" || Peek().text == "-" || Peek().text == "&")) {
        op = Next().text[0];
        // Spacing is evened out, so A|B and A | B give the same text.
        e.text += std::string(" ") + op + " ";
        continue;
      }
      break;
    }
    if (known) e.value = value;
    return true;
  }

  // `known` must come in as true: a plain number leaves it untouched, and only names and
  // parentheses set it.
  bool Operand(std::string& text, long& value, bool& known) {
    const Token& t = Peek();
    if (t.kind == TokenKind::Number) {
      text = t.text;
      value = Next().number;
      return true;
    }
    if (t.kind == TokenKind::Punct && t.text == "-") {
      Next();
      // Takes one operand, so -1 + 5 is (-1) + 5 = 4.
      if (!Operand(text, value, known)) return false;
      text = "-" + text;
      value = -value;
      return true;
    }
    if (t.kind == TokenKind::Punct && t.text == "(") {
      Next();
      Expression inner;
      if (!ParseExpression(inner) || !Expect(")")) return false;
      // The parentheses stay in the text, so the grouping survives where only the text can be
      // used.
      text = "(" + inner.text + ")";
      known = inner.value.has_value();
      value = inner.value.value_or(0);
      return true;
    }
    if (t.kind == TokenKind::Name && t.text == "NOT") {
      Next();
      if (!Operand(text, value, known)) return false;
      text = "NOT " + text;
      value = ~value;
      return true;
    }
    if (t.kind == TokenKind::Name) {
      // The text keeps the name even when its value is known.
      text = Next().text;
      auto it = defines_.find(text);
      known = it != defines_.end();
      value = known ? it->second : 0;
      return true;
    }
    // A string token has no `text`, only a decoded value, so it needs a message of its own.
    if (t.kind == TokenKind::String) return Fail(t, "unexpected string \"" + Narrow(t.value) + "\"");
    return Fail(t, "expected a value, found '" + t.text + "'");
  }

  std::string path_;
  // Never changed after construction, so references from Peek stay valid while the position moves.
  // The last token must be End.
  std::vector<Token> tokens_;
  std::map<std::string, long> defines_;
  std::size_t pos_ = 0;
  std::string error_;
};

// "#define NAME value" with a numeric value: ids and coordinates are all the converter needs.
void ApplyDefine(const std::string& path, const std::string& directive, std::map<std::string, long>& defines) {
  std::istringstream words(directive);
  std::string word, name, rest;
  // Reading by words also accepts blanks between '#' and define.
  words >> word >> name;
  if (word != "define" || name.empty()) return;
  std::getline(words, rest);
  std::vector<Token> tokens;
  std::string ignored;
  // A value that cannot be read is no error here. The name stays as it was, and a place that needs
  // its number reports it.
  if (!Tokenize(rest, tokens, ignored)) return;
  // Works on the values known so far: with A at 100, a later define of B as A + 1 stores 101,
  // while an unknown A leaves B unset.
  Parser value(path, std::move(tokens), defines);
  long number;
  if (value.WholeValue(number)) defines[name] = number;
}

// "res/app.rc" gives "res", and a bare file name gives ".".
std::string Folder(const std::string& path) {
  std::size_t cut = path.rfind('/');
  return cut == std::string::npos ? std::string(".") : path.substr(0, cut);
}

// #define lines of the headers an .rc file includes (searched beside the .rc file; missing ones are ignored,
// as system headers are).
void CollectIncludedDefines(const std::string& path, const std::vector<Token>& tokens,
                            std::map<std::string, long>& defines, int depth) {
  // Ends the recursion when headers include each other.
  if (depth > 8) return;
  for (const Token& t : tokens) {
    if (t.kind != TokenKind::Directive) continue;
    std::istringstream words(t.text);
    std::string word;
    words >> word;
    if (word != "include") continue;
    std::string rest;
    std::getline(words, rest);
    std::size_t open = rest.find('"');
    std::size_t close = rest.rfind('"');
    // An include in angle brackets has no quotes and is passed over here.
    if (open == std::string::npos || close <= open) continue;
    // Relative to the file that holds the #include, which for a nested header need not be the
    // script's folder.
    std::string included = Folder(path) + "/" + rest.substr(open + 1, close - open - 1);
    std::ifstream in(included);
    if (!in) continue;
    std::stringstream text;
    text << in.rdbuf();
    std::vector<Token> inner;
    std::string ignored;
    if (!Tokenize(text.str(), inner, ignored)) continue;
    // Nested headers go first, so this header's own defines can build on their names and override
    // them.
    CollectIncludedDefines(included, inner, defines, depth + 1);
    for (const Token& d : inner)
      if (d.kind == TokenKind::Directive) ApplyDefine(included, d.text, defines);
  }
}

}  // namespace

bool ParseResourceFile(const std::string& path, const std::string& source, ResourceFile& out, std::string& error) {
  std::vector<Token> tokens;
  if (!Tokenize(source, tokens, error)) {
    // The lexer's message begins with the line number, so the path in front completes the
    // file:line form.
    error = path + ":" + error;
    return false;
  }
  // Names every resource script may use without defining them.
  std::map<std::string, long> defines = {{"IDOK", 1},    {"IDCANCEL", 2}, {"IDABORT", 3},     {"IDRETRY", 4},
                                         {"IDIGNORE", 5}, {"IDYES", 6},    {"IDNO", 7},        {"IDCLOSE", 8},
                                         {"IDHELP", 9},   {"IDC_STATIC", -1}};
  // Has to come before the tokens are moved into the parser below.
  CollectIncludedDefines(path, tokens, defines, 0);
  Parser parser(path, std::move(tokens), std::move(defines));
  // On failure `out` may already hold the entries read before the error.
  if (!parser.Run(out)) {
    error = parser.error();
    return false;
  }
  return true;
}

}  // namespace rc
