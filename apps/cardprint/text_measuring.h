// Text measured with the fonts the card is drawn with: a memory device context of the graphics engine.
#pragma once

#include <map>
#include <string>
#include <tuple>

#include "text_layout.h"
#include "win/gdi.h"

namespace cardprint {

// The logical font of a style: its height in dots is the character height, as the document gives it.
LOGFONTW LogFontFor(const TextStyle& style);

class GdiTextMeasurer : public TextMeasurer {
 public:
  GdiTextMeasurer();
  ~GdiTextMeasurer() override;
  GdiTextMeasurer(const GdiTextMeasurer&) = delete;
  GdiTextMeasurer& operator=(const GdiTextMeasurer&) = delete;

  int Width(const TextStyle& style, std::u16string_view line) const override;
  int LineHeight(const TextStyle& style) const override;
  std::u32string CharactersWithoutFont(const TextStyle& style, std::u16string_view text) const override;

 private:
  SIZE Extent(const TextStyle& style, std::u16string_view line) const;

  HDC dc_ = nullptr;
  mutable std::map<std::tuple<std::string, int, bool>, HFONT> fonts_;  // made once per style
};

}  // namespace cardprint
