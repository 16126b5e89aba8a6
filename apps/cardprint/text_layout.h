// Text elements laid out in their room: the lines, where each starts and the size they are drawn at,
// shrunk, wrapped, clipped or refused when the text as given would leave the card or its box.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "card_document.h"

namespace cardprint {

struct TextStyle {
  std::string family;
  int size = 0;  // character height in dots
  bool bold = false;
};

// The fonts text is drawn with, asked by the drawing side so that measuring and drawing agree.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual int Width(const TextStyle& style, std::u16string_view line) const = 0;  // advance in dots
  virtual int LineHeight(const TextStyle& style) const = 0;                       // top of one line to the next
  // The characters (each once) no installed font can draw: they print as the missing-glyph box.
  virtual std::u32string CharactersWithoutFont(const TextStyle& style, std::u16string_view text) const = 0;
};

struct TextLine {
  std::u16string text;
  int x = 0;  // left end of the line
  int y = 0;  // top of the line
  bool operator==(const TextLine&) const = default;
};

struct TextBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const TextBox&) const = default;
};

struct TextLayout {
  int size = 0;  // the size drawn at: the element's, or smaller when shrunk
  std::vector<TextLine> lines;
  std::optional<TextBox> clip;  // fit "clip": what shows of the lines
};

// Shrinking stops at a quarter of the size asked for, and never goes below this.
inline constexpr int kSmallestShrunkSize = 8;

// The card side is cardWidth by cardHeight dots. where names the element in messages. Explicit line
// breaks ("\n") start a new line in every fit.
bool LayOutText(const Element& e, const std::u16string& text, int cardWidth, int cardHeight,
                const TextMeasurer& measurer, const std::string& where, TextLayout* out, std::string* error);

// "U+5C71, U+1F98A".
std::string CodePointList(const std::u32string& characters);

}  // namespace cardprint
