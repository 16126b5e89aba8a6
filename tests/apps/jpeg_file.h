// Small JPEG files for the picture tests.
#pragma once

#include <filesystem>

namespace cardprint_test {

// A picture of one colour; false when the file cannot be written.
bool WriteOneColourJpeg(const std::filesystem::path& path, int width, int height, unsigned char red,
                        unsigned char green, unsigned char blue);

}  // namespace cardprint_test
