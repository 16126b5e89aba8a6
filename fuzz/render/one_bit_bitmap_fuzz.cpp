// Any bytes as a varnish picture file: read as a one-bit bitmap and scaled onto the card.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "render/bmp_reader.h"
#include "render/varnish_bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  render::OneBitPicture picture{};
  if (!render::ParseOneBitBitmap(data, size, &picture)) return 0;
  if (picture.width <= 0 || picture.height <= 0 || picture.bits < data || picture.bits > data + size) std::abort();
  if (render::ScaleToCard(picture).size() != static_cast<std::size_t>(render::kCardRowBytes) * render::kCardHeight)
    std::abort();
  return 0;
}
