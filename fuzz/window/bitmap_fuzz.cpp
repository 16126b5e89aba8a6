// Any bytes as a .bmp file a dialog loads: decoded as it is and expanded to 24 bits, and what is decoded
// always fills the rows its size states.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/window/bitmap_file.h"
#include "win/errors.h"

namespace {

void Check(const window::BitmapPicture& p) {
  if (p.width <= 0 || p.height <= 0 || (p.bitCount != 1 && p.bitCount != 24)) std::abort();
  const std::uint64_t stride = (static_cast<std::uint64_t>(p.width) * p.bitCount + 31) / 32 * 4;
  if (static_cast<std::uint64_t>(p.stride) != stride || p.rows.size() != stride * static_cast<std::uint64_t>(p.height))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (bool expand : {false, true}) {
    window::BitmapPicture picture;
    DWORD error = 0;
    if (window::DecodeBitmapFile(data, size, expand, &picture, &error)) {
      Check(picture);
      if (expand && picture.bitCount != 24) std::abort();
    } else if (error != ERROR_INVALID_DATA && error != ERROR_NOT_SUPPORTED) {
      std::abort();
    }
  }
  return 0;
}
