/*
 * Turns the text of a resource script into a flat list of tokens that ends with an End token.
 * Tokenize drives a loop: it drops gaps first, then picks a reader by the next character, and that
 * reader moves the shared position past what it took. Quoted text is decoded from UTF-8 to UTF-16
 * on the way, escapes included. The first failure stops the run and leaves its line number and
 * reason in the caller's error string.
 */
#include "rc_lexer.h"

#include <cctype>
#include <cstdlib>

namespace rc {
namespace {

// Code points from 0x10000 up become a surrogate pair. For 0x1F600 the remainder is 0xF600, whose
// upper bits give 0xD83D and whose lower ten bits give 0xDE00.
void AppendUtf16(std::u16string& out, char32_t c) {
  if (c >= 0x10000) {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  } else {
    out += static_cast<char16_t>(c);
  }
}

// One UTF-8 character starting at source[i]; advances i. False for a malformed sequence.
bool DecodeUtf8(const std::string& source, std::size_t& i, char32_t& c) {
  unsigned char lead = static_cast<unsigned char>(source[i]);
  // The lead byte tells how many bytes follow; a continuation byte in this place gives -1. The
  // bytes 0xC3 0xA9 have one extra byte and yield (0x03 << 6) | 0x29 = 0xE9.
  int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
  if (extra < 0 || i + static_cast<std::size_t>(extra) >= source.size()) return false;
  c = extra == 0 ? lead : extra == 1 ? (lead & 0x1F) : extra == 2 ? (lead & 0x0F) : (lead & 0x07);
  for (int k = 1; k <= extra; ++k) {
    unsigned char next = static_cast<unsigned char>(source[i + k]);
    if ((next & 0xC0) != 0x80) return false;
    c = (c << 6) | (next & 0x3F);
  }
  i += 1 + extra;
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The reading position in the source, and the first error met.
struct Lexer {
  const std::string& source;
  std::size_t i = 0;
  int line = 1;
  std::string& error;

  // Returns false so that callers can fail in one return statement. ParseResourceFile later puts
  // the path before the line number.
  bool Fail(const std::string& what) {
    error = std::to_string(line) + ": " + what;
    return false;
  }
  bool At(char c, std::size_t ahead = 0) const { return i + ahead < source.size() && source[i + ahead] == c; }

  // Skips one blank, line end or comment; false when there is none here. *ok is false for a comment
  // without end.
  bool SkipGap(bool& lineStart, bool* ok) {
    // Read without a bounds check, so the caller must make sure that i is inside the source.
    const char c = source[i];
    if (c == '\n') {
      ++line;
      lineStart = true;
      ++i;
      return true;
    }
    // Blanks leave lineStart as it is, so an indented '#' still begins a directive.
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      return true;
    }
    // Stops before the line end, so that the next call counts the line and sets lineStart.
    if (c == '/' && At('/', 1)) {
      while (i < source.size() && source[i] != '\n') ++i;
      return true;
    }
    if (c == '/' && At('*', 1)) {
      const std::size_t close = source.find("*/", i + 2);
      // Fail runs before the lines inside the comment are counted, so the message names the line
      // where the comment opens.
      if (close == std::string::npos) *ok = Fail("comment without end");
      for (std::size_t k = i; k < close && k < source.size(); ++k)
        if (source[k] == '\n') ++line;
      i = close == std::string::npos ? source.size() : close + 2;
      return true;
    }
    return false;
  }

  // Up to `most` digits of `base` after an escape; false when there are none.
  bool EscapedNumber(int base, int most, char32_t first, int digits, char32_t& value) {
    // A caller that has already consumed a digit passes it as `first` with `digits` at 1. For \101
    // the value goes 1, 8, 65, which is 'A'.
    value = first;
    while (digits < most && i < source.size()) {
      const int digit = base == 16 ? HexValue(source[i]) : (source[i] >= '0' && source[i] <= '7' ? source[i] - '0' : -1);
      if (digit < 0) break;
      value = value * static_cast<char32_t>(base) + static_cast<char32_t>(digit);
      ++i;
      ++digits;
    }
    return digits > 0;
  }

  // The escape after a backslash, into the string's value.
  bool Escape(std::u16string& value) {
    // String has checked that a character follows the backslash.
    const char e = source[i + 1];
    i += 2;
    switch (e) {
      case 'n': value += u'\n'; return true;
      case 'r': value += u'\r'; return true;
      case 't': value += u'\t'; return true;
      case 'a': value += u'\a'; return true;
      case '\\': value += u'\\'; return true;
      case '"': value += u'"'; return true;
      case 'x':
      case 'X': {
        char32_t v = 0;
        if (!EscapedNumber(16, 4, 0, 0, v)) return Fail("\\x without digits");
        AppendUtf16(value, v);
        return true;
      }
      default: {
        if (e < '0' || e > '7') return Fail(std::string("unknown escape \\") + e);
        char32_t v = 0;
        // The result can be ignored: one digit is already counted, so this call cannot fail.
        EscapedNumber(8, 3, static_cast<char32_t>(e - '0'), 1, v);
        AppendUtf16(value, v);
        return true;
      }
    }
  }

  // A quoted string from its opening quote (after any L) to its closing one.
  bool String(Token& token) {
    ++i;
    token.kind = TokenKind::String;
    for (;;) {
      if (i >= source.size() || source[i] == '\n') return Fail("string without closing quote");
      const char s = source[i];
      if (s == '"') {
        if (!At('"', 1)) {
          ++i;
          return true;
        }
        token.value += u'"';  // "" stands for one quote
        i += 2;
      } else if (s == '\\' && i + 1 < source.size()) {
        if (!Escape(token.value)) return false;
      } else {
        // A backslash that is the last character of the source also lands here; the next round
        // then reports the missing quote.
        char32_t ch;
        if (!DecodeUtf8(source, i, ch)) return Fail("text is not UTF-8");
        AppendUtf16(token.value, ch);
      }
    }
  }

  bool Number(Token& token) {
    const std::size_t start = i;
    char* end = nullptr;
    // Base 0 takes the base from the prefix: 0x10 is 16 and 010 is 8.
    token.number = std::strtol(source.c_str() + i, &end, 0);
    i = static_cast<std::size_t>(end - source.c_str());
    while (i < source.size() && (source[i] == 'L' || source[i] == 'l' || source[i] == 'U' || source[i] == 'u')) ++i;
    // Catches what strtol left over. In 08 it stops after the 0, and the 8 makes the number
    // malformed.
    if (i < source.size() && (std::isalnum(static_cast<unsigned char>(source[i])) || source[i] == '_'))
      return Fail("malformed number");
    token.kind = TokenKind::Number;
    token.text = source.substr(start, i - start);
    return true;
  }

  void Name(Token& token) {
    const std::size_t start = i;
    while (i < source.size() && (std::isalnum(static_cast<unsigned char>(source[i])) || source[i] == '_')) ++i;
    token.kind = TokenKind::Name;
    token.text = source.substr(start, i - start);
  }

  void Directive(Token& token) {
    std::size_t end = source.find('\n', i);
    if (end == std::string::npos) end = source.size();
    token.kind = TokenKind::Directive;
    // A trailing comment stays in the text; ApplyDefine loses it by tokenizing the value again.
    token.text = source.substr(i + 1, end - i - 1);
    i = end;
  }
};

}  // namespace

bool Tokenize(const std::string& source, std::vector<Token>& tokens, std::string& error) {
  tokens.clear();
  Lexer lexer{source, 0, 1, error};
  bool lineStart = true;
  while (lexer.i < source.size()) {
    bool ok = true;
    if (lexer.SkipGap(lineStart, &ok)) {
      if (!ok) return false;
      continue;
    }
    const char c = source[lexer.i];
    Token token;
    token.line = lexer.line;
    // Further along a line, '#' is ordinary punctuation.
    if (c == '#' && lineStart) {
      lexer.Directive(token);
    } else {
      lineStart = false;
      // An L without a quote right after it starts a name.
      const bool wide = (c == 'L' || c == 'l') && lexer.At('"', 1);
      if (c == '"' || wide) {
        if (wide) ++lexer.i;
        if (!lexer.String(token)) return false;
      } else if (std::isdigit(static_cast<unsigned char>(c))) {
        if (!lexer.Number(token)) return false;
      } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
        lexer.Name(token);
      } else {
        token.kind = TokenKind::Punct;
        token.text = std::string(1, c);
        ++lexer.i;
      }
    }
    tokens.push_back(token);
  }
  // The parser's lookahead falls back on the last token, so the list must never be empty.
  Token end;
  end.kind = TokenKind::End;
  end.line = lexer.line;
  tokens.push_back(end);
  return true;
}

}  // namespace rc
