// Text measured without fonts: every UTF-16 unit six tenths of the size wide, lines a quarter taller
// than the size; characters of the private use area have no font.
#pragma once

#include "text_layout.h"

namespace cardprint {

class FixedMeasurer : public TextMeasurer {
 public:
  int Width(const TextStyle& style, std::u16string_view line) const override {
    return static_cast<int>(line.size()) * style.size * 6 / 10;
  }
  int LineHeight(const TextStyle& style) const override { return style.size * 5 / 4; }
  std::u32string CharactersWithoutFont(const TextStyle&, std::u16string_view text) const override {
    std::u32string missing;
    for (const char16_t c : text)
      if (c >= 0xE000 && c <= 0xF8FF && missing.find(c) == std::u32string::npos) missing.push_back(c);
    return missing;
  }
};

}  // namespace cardprint
