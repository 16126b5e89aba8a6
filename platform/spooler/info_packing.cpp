/*
 * Places texts and data one after another behind a record of fixed size and converts between UTF-8
 * and UTF-16. Without a buffer the same calls only add up the size.
 */
#include "platform/spooler/info_packing.h"

#include <cstring>

#include "common/text_encoding.h"

namespace spooler {

LPWSTR Packer::Text(const std::u16string& text) {
  // The extra unit is the terminating zero.
  return reinterpret_cast<LPWSTR>(Bytes(text.c_str(), (text.size() + 1) * sizeof(WCHAR), alignof(WCHAR)));
}

BYTE* Packer::Bytes(const void* data, std::size_t size, std::size_t align) {
  // Rounds up to the alignment, so 13 with alignment 2 becomes 14. It runs in the measuring pass
  // too, which keeps both passes at the same size.
  offset_ = (offset_ + align - 1) / align * align;
  BYTE* place = base_ ? base_ + offset_ : nullptr;
  if (place && size) std::memcpy(place, data, size);
  offset_ += size;
  return place;
}

std::u16string Wide(const std::string& utf8) {
  std::u16string out;
  card::Utf8ToUtf16(utf8, &out);
  return out;
}

std::string Narrow(const WCHAR* text) {
  if (!text) return {};
  return card::Utf16ToUtf8(std::u16string_view(text));
}

}  // namespace spooler
