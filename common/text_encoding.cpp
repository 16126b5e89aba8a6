/*
 * Converts text between UTF-16 and UTF-8 one code point at a time. Going to UTF-8, surrogate pairs
 * are joined and AppendUtf8 writes the bytes; this direction cannot fail. Coming back, bad input
 * stops the conversion.
 */
#include "text_encoding.h"
#include "common/wide_string.h"

namespace card {
namespace {

// Expects a code point up to 0x10FFFF; the caller has already replaced lone surrogates. For
// example, U+00E9 gives C3 A9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string Utf16ToUtf8(card::WideStringView text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // The length test comes first, so a high surrogate at the end never reads past the text. D83D
    // DE00 joins to 0x1F600.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

bool Utf8ToUtf16(std::string_view text, card::WideString* out) {
  out->clear();
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    char32_t cp;
    std::size_t length;
    if (lead < 0x80) { cp = lead; length = 1; }
    else if ((lead >> 5) == 0x6) { cp = lead & 0x1F; length = 2; }
    else if ((lead >> 4) == 0xE) { cp = lead & 0x0F; length = 3; }
    else if ((lead >> 3) == 0x1E) { cp = lead & 0x07; length = 4; }
    else return false;
    // A sequence cut off by the end of the text fails here, before its missing bytes are read.
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next >> 6) != 0x2) return false;
      cp = (cp << 6) | (next & 0x3F);
    }
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return false;
    // UTF-16 needs two units from here up: 0x1F600 leaves 0xF600, split into D83D and DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out->push_back(WCHAR(0xD800 + (cp >> 10)));
      out->push_back(WCHAR(0xDC00 + (cp & 0x3FF)));
    } else {
      out->push_back(WCHAR(cp));
    }
    i += length;
  }
  return true;
}

}  // namespace card
