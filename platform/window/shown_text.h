// Texts as a person reads them on screen, and compares them when naming a control or an option.
#pragma once

#include <string>

#include "host/text.h"

namespace window {

// "&Portrait" shows as "Portrait" and "&&" as "&"; "Front & Back" keeps its "&", since no letter follows it.
inline std::string ShownText(const std::u16string& text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size() && text[i + 1] == u'&') {
      out.push_back(u'&');
      ++i;
    } else if (!(text[i] == u'&' && i + 1 < text.size() && text[i + 1] != u' ')) {
      out.push_back(text[i]);
    }
  }
  return host::Utf8(out);
}

inline std::string FoldCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return text;
}

// What a person's typed name is compared with.
inline std::string Plain(const std::u16string& text) { return FoldCase(ShownText(text)); }

}  // namespace window
