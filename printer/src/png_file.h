// Writing pictures as PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vprinter {

// channels 1 (grey) or 3 (red, green, blue); rows top to bottom. false with *error on failure.
bool WritePng(const std::string& path, const std::vector<std::uint8_t>& pixels, int width, int height,
              int channels, std::string* error);

}  // namespace vprinter
