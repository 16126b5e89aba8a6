// UTF-8 and UTF-16 conversion.
#include "host/text.h"

#include "common/text_encoding.h"

namespace host {

std::string Utf8(std::u16string_view text) { return card::Utf16ToUtf8(text); }

// Unlike the strict reader of common/, hosts get a replacement character for each bad sequence.
std::u16string Utf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    // The high bits of the lead byte give the number of continuation bytes: 0xE2 >> 4 is 0xE, so
    // two follow. A stray continuation byte, or 0xF8 and above, gives -1.
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
    char32_t c = extra == 0 ? lead : extra == 1 ? (lead & 0x1F) : extra == 2 ? (lead & 0x0F) : (lead & 0x07);
    // A sequence cut off by the end of the text is invalid, which also keeps the loop below from
    // reading past it.
    bool valid = extra >= 0 && i + static_cast<std::size_t>(extra) < text.size();
    for (int k = 1; valid && k <= extra; ++k) {
      unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) valid = false;
      c = (c << 6) | (next & 0x3F);
    }
    // Refuses overlong forms (0xC0 0x80 decodes to 0, below 0x80), surrogates and values past the
    // Unicode range.
    if (valid && ((extra == 1 && c < 0x80) || (extra == 2 && c < 0x800) || (extra == 3 && c < 0x10000) ||
                  c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)))
      valid = false;
    if (!valid) {
      out += u'\uFFFD';
      // Skips one byte only, so the following bytes are tried as leads themselves.
      ++i;
      continue;
    }
    i += 1 + extra;
    if (c >= 0x10000) {
      // U+1F600 leaves 0xF600, which becomes the pair 0xD83D 0xDE00.
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

}  // namespace host
