// PNG and JPEG pictures as 24-bit RGB rows; transparency is laid over white, the card's colour. Grey,
// palette, 16-bit and interlaced PNGs, grey and CMYK JPEGs are all converted to RGB.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "picture_fit.h"

namespace cardprint {

struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // top row first, 3 bytes a dot
};

// Pictures larger than this on either side are refused rather than decoded at full size.
inline constexpr int kMaxPictureSide = 16384;
// A picture read for a box may be as large as a JPEG can be: it is shrunk while it is read.
inline constexpr int kLargestPictureSide = 65535;
// No box needs more dots than the card's long edge: a larger box is read at this size and stretched.
inline constexpr int kLargestShownSide = 1024;

// Chooses the decoder by the file's signature, not its name. Reads the picture at full size; pictures
// larger than maxSide on either side are refused before they are decoded.
bool LoadPicture(const std::filesystem::path& path, RgbPicture* out, std::string* error,
                 int maxSide = kMaxPictureSide);

// The box, in card dots, a picture is read for, and how it takes the box.
struct PictureBox {
  int width = 0;
  int height = 0;
  PictureFit fit = PictureFit::Contain;
};

// Reads the picture at no more dots than the box shows of it: a larger picture is shrunk (each dot the
// average of the picture dots it covers) row by row as it is read, and for cover cut to the part that
// shows. The memory used follows the box, not the file.
bool LoadPictureFor(const std::filesystem::path& path, const PictureBox& box, RgbPicture* out, std::string* error);

// The middle width x height dots of the picture (all of it where it is no larger), dot for dot, read in
// memory that follows the part kept.
bool LoadPictureMiddle(const std::filesystem::path& path, int width, int height, RgbPicture* out,
                       std::string* error);

// The picture's size as its file states it, from its header alone: refused as LoadPictureFor refuses a
// file it cannot read or a size it does not take.
bool ReadPictureSize(const std::filesystem::path& path, int* width, int* height, std::string* error);

}  // namespace cardprint
