// Small JPEG files for the picture tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace cardprint_test {

// How the dots given to WriteJpeg are laid out: RGB (3 bytes a dot), grey (1), or CMYK inks (4). Adobe's
// CMYK is written as Adobe's programs write it, every ink inverted (0 is full ink) and marked so.
enum class JpegLayout { Rgb, Grey, Cmyk, AdobeCmyk };

// dots: top row first, in the layout (CMYK as inks: 0 none, 255 full); baseline or progressive. false when
// the file cannot be written.
bool WriteJpeg(const std::filesystem::path& path, int width, int height, JpegLayout layout,
               const std::vector<std::uint8_t>& dots, bool progressive = false);

// A picture of one colour, baseline or progressive; false when the file cannot be written.
bool WriteOneColourJpeg(const std::filesystem::path& path, int width, int height, unsigned char red,
                        unsigned char green, unsigned char blue, bool progressive = false);

}  // namespace cardprint_test
