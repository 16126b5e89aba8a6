#include "rc_lexer.h"

#include <cctype>
#include <cstdlib>

namespace rc {
namespace {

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

}  // namespace

bool Tokenize(const std::string& source, std::vector<Token>& tokens, std::string& error) {
  tokens.clear();
  int line = 1;
  bool lineStart = true;
  std::size_t i = 0;
  auto fail = [&](const std::string& what) {
    error = std::to_string(line) + ": " + what;
    return false;
  };
  while (i < source.size()) {
    char c = source[i];
    if (c == '\n') {
      ++line;
      lineStart = true;
      ++i;
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    if (c == '/' && i + 1 < source.size() && source[i + 1] == '/') {
      while (i < source.size() && source[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < source.size() && source[i + 1] == '*') {
      std::size_t close = source.find("*/", i + 2);
      if (close == std::string::npos) return fail("comment without end");
      for (std::size_t k = i; k < close; ++k)
        if (source[k] == '\n') ++line;
      i = close + 2;
      continue;
    }
    Token token;
    token.line = line;
    if (c == '#' && lineStart) {
      std::size_t end = source.find('\n', i);
      if (end == std::string::npos) end = source.size();
      token.kind = TokenKind::Directive;
      token.text = source.substr(i + 1, end - i - 1);
      i = end;
      tokens.push_back(token);
      continue;
    }
    lineStart = false;
    bool wide = (c == 'L' || c == 'l') && i + 1 < source.size() && source[i + 1] == '"';
    if (c == '"' || wide) {
      if (wide) ++i;
      ++i;
      token.kind = TokenKind::String;
      for (;;) {
        if (i >= source.size() || source[i] == '\n') return fail("string without closing quote");
        char s = source[i];
        if (s == '"') {
          if (i + 1 < source.size() && source[i + 1] == '"') {  // "" stands for one quote
            token.value += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        if (s == '\\' && i + 1 < source.size()) {
          char e = source[i + 1];
          i += 2;
          switch (e) {
            case 'n': token.value += u'\n'; break;
            case 'r': token.value += u'\r'; break;
            case 't': token.value += u'\t'; break;
            case 'a': token.value += u'\a'; break;
            case '\\': token.value += u'\\'; break;
            case '"': token.value += u'"'; break;
            case 'x':
            case 'X': {
              char32_t v = 0;
              int digits = 0;
              while (digits < 4 && i < source.size() && HexValue(source[i]) >= 0) {
                v = v * 16 + static_cast<char32_t>(HexValue(source[i++]));
                ++digits;
              }
              if (digits == 0) return fail("\\x without digits");
              AppendUtf16(token.value, v);
              break;
            }
            default:
              if (e >= '0' && e <= '7') {
                char32_t v = static_cast<char32_t>(e - '0');
                int digits = 1;
                while (digits < 3 && i < source.size() && source[i] >= '0' && source[i] <= '7') {
                  v = v * 8 + static_cast<char32_t>(source[i++] - '0');
                  ++digits;
                }
                AppendUtf16(token.value, v);
              } else {
                return fail(std::string("unknown escape \\") + e);
              }
          }
          continue;
        }
        char32_t ch;
        if (!DecodeUtf8(source, i, ch)) return fail("text is not UTF-8");
        AppendUtf16(token.value, ch);
      }
      tokens.push_back(token);
      continue;
    }
    if (std::isdigit(static_cast<unsigned char>(c))) {
      std::size_t start = i;
      char* end = nullptr;
      token.number = std::strtol(source.c_str() + i, &end, 0);
      i = static_cast<std::size_t>(end - source.c_str());
      while (i < source.size() && (source[i] == 'L' || source[i] == 'l' || source[i] == 'U' || source[i] == 'u')) ++i;
      if (i < source.size() && (std::isalnum(static_cast<unsigned char>(source[i])) || source[i] == '_'))
        return fail("malformed number");
      token.kind = TokenKind::Number;
      token.text = source.substr(start, i - start);
      tokens.push_back(token);
      continue;
    }
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      std::size_t start = i;
      while (i < source.size() && (std::isalnum(static_cast<unsigned char>(source[i])) || source[i] == '_')) ++i;
      token.kind = TokenKind::Name;
      token.text = source.substr(start, i - start);
      tokens.push_back(token);
      continue;
    }
    token.kind = TokenKind::Punct;
    token.text = std::string(1, c);
    ++i;
    tokens.push_back(token);
  }
  Token end;
  end.kind = TokenKind::End;
  end.line = line;
  tokens.push_back(end);
  return true;
}

}  // namespace rc
