// PNG and JPEG pictures as 24-bit RGB rows; transparency is laid over white, the card's colour.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace cardprint {

struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // top row first, 3 bytes a dot
};

// Pictures larger than this on either side are refused rather than decoded.
inline constexpr int kMaxPictureSide = 16384;

// Chooses the decoder by the file's signature, not its name. Pictures larger than maxSide on either side
// are refused before they are decoded.
bool LoadPicture(const std::filesystem::path& path, RgbPicture* out, std::string* error,
                 int maxSide = kMaxPictureSide);

}  // namespace cardprint
