// Small JPEG files for the picture tests.
#pragma once

#include <filesystem>

namespace cardprint_test {

// A picture of one colour, baseline or progressive; false when the file cannot be written.
bool WriteOneColourJpeg(const std::filesystem::path& path, int width, int height, unsigned char red,
                        unsigned char green, unsigned char blue, bool progressive = false);

}  // namespace cardprint_test
