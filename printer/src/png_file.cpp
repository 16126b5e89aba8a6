#include "png_file.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace vprinter {
namespace {

// libpng reports failure by a long jump back here; nothing with a destructor lives in this frame.
bool Encode(png_structp png, png_infop info, std::FILE* file, const std::uint8_t* pixels, int width, int height,
            int channels) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  // Card pictures are flat areas and dither: one filter that follows the row and run-length matching
  // encode them in about half the time of the adaptive filters, at much the same size.
  png_set_compression_level(png, 1);
  png_set_compression_strategy(png, Z_RLE);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, const_cast<png_bytep>(pixels + static_cast<std::size_t>(y) * width * channels));
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool WritePng(const std::string& path, const std::vector<std::uint8_t>& pixels, int width, int height,
              int channels, std::string* error) {
  if (pixels.size() != static_cast<std::size_t>(width) * height * channels) {
    if (error) *error = "picture size does not match " + path;
    return false;
  }
  // Written aside and renamed, so whoever watches the card folder sees a picture whole or not at all.
  const std::string temporary = path + ".part";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) {
    if (error) *error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool ok = png && info && Encode(png, info, file, pixels.data(), width, height, channels);
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  const bool closed = std::fclose(file) == 0;
  const bool moved = ok && closed && std::rename(temporary.c_str(), path.c_str()) == 0;
  if (!moved) {
    std::remove(temporary.c_str());
    if (error) *error = "cannot write " + path;
  }
  return moved;
}

}  // namespace vprinter
