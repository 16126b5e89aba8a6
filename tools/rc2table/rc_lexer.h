// Tokens of an .rc file: names, numbers, strings (decoded to UTF-16) and punctuation. Comments are dropped;
// preprocessor lines come out whole as Directive tokens.
#pragma once

#include <string>
#include <vector>

namespace rc {

enum class TokenKind { Name, Number, String, Punct, Directive, End };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;     // name, number or punctuation as written; directive line without '#'
  std::u16string value; // decoded string
  long number = 0;
  int line = 0;
};

// Returns false with `error` set ("<line>: ...") for text that cannot be read.
bool Tokenize(const std::string& source, std::vector<Token>& tokens, std::string& error);

}  // namespace rc
