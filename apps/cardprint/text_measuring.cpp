/*
 * Measures text for the layout code through a memory device context and the fonts selected into
 * it. LogFontFor turns a style into a logical font, used both for measuring and for finding
 * characters no font can draw. Width and LineHeight both go through Extent, which creates a font
 * when its style is first seen and keeps it until the destructor.
 */
#include "text_measuring.h"

#include <algorithm>
#include <cstring>

#include "common/text_encoding.h"
#include "host/engine.h"

namespace cardprint {

LOGFONTW LogFontFor(const TextStyle& style) {
  LOGFONTW font{};
  // GDI reads a negative height as the character height and a positive one as the cell height.
  font.lfHeight = -style.size;
  font.lfWeight = style.bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  std::u16string face;
  card::Utf8ToUtf16(style.family, &face);
  // Longer names are cut; the last unit stays 0 from the initialisation and ends the string.
  const std::size_t n = std::min<std::size_t>(face.size(), LF_FACESIZE - 1);
  std::memcpy(font.lfFaceName, face.data(), n * sizeof(WCHAR));
  return font;
}

GdiTextMeasurer::GdiTextMeasurer() : dc_(CreateCompatibleDC(nullptr)) {}

GdiTextMeasurer::~GdiTextMeasurer() {
  if (dc_ != nullptr) DeleteDC(dc_);  // first: it holds the font selected last
  for (const auto& [style, font] : fonts_) DeleteObject(font);
}

// A failed measure counts as no room at all, so the text is refused rather than drawn unmeasured.
SIZE GdiTextMeasurer::Extent(const TextStyle& style, std::u16string_view line) const {
  constexpr SIZE kUnmeasured{1 << 24, 1 << 24};
  if (dc_ == nullptr) return kUnmeasured;
  // Looking up a new style inserts a null handle, so a font that could not be created is tried
  // again next time.
  HFONT& font = fonts_[{style.family, style.size, style.bold}];
  if (font == nullptr) {
    const LOGFONTW logfont = LogFontFor(style);
    font = CreateFontIndirectW(&logfont);
  }
  if (font == nullptr || SelectObject(dc_, font) == nullptr) return kUnmeasured;
  SIZE extent{};
  if (!GetTextExtentPoint32W(dc_, line.data(), static_cast<int>(line.size()), &extent))
    return kUnmeasured;
  return extent;
}

int GdiTextMeasurer::Width(const TextStyle& style, std::u16string_view line) const { return Extent(style, line).cx; }

int GdiTextMeasurer::LineHeight(const TextStyle& style) const { return Extent(style, u"").cy; }

std::u32string GdiTextMeasurer::CharactersWithoutFont(const TextStyle& style, std::u16string_view text) const {
  return host::CharactersWithoutFont(LogFontFor(style), text.data(),
                                     static_cast<ULONG>(text.size()));
}

}  // namespace cardprint
