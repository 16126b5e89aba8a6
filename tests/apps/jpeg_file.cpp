/*
 * Writes test JPEGs with libjpeg. WriteJpeg encodes dots in a given layout, and WriteOneColourJpeg
 * fills an RGB buffer with one colour and hands it on. Errors reported by libjpeg itself end the
 * process through its standard handler; false covers only a wrong buffer size and failures to open
 * or close the file.
 */
#include "jpeg_file.h"

#include <cstdio>

#include <jpeglib.h>

namespace cardprint_test {

bool WriteJpeg(const std::filesystem::path& path, int width, int height, JpegLayout layout,
               const std::vector<std::uint8_t>& dots, bool progressive) {
  const int components = layout == JpegLayout::Rgb ? 3 : layout == JpegLayout::Grey ? 1 : 4;
  // Checked before the file is opened, so a buffer of the wrong size leaves no file behind.
  // Widening width first keeps the product out of int arithmetic.
  if (dots.size() != static_cast<std::size_t>(width) * height * components) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = components;
  info.in_color_space = layout == JpegLayout::Rgb ? JCS_RGB : layout == JpegLayout::Grey ? JCS_GRAYSCALE : JCS_CMYK;
  // Needs in_color_space to be set already, and resets the quality, marker and progression
  // choices, so those have to follow it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  // libjpeg marks every CMYK file as Adobe's; a plain CMYK file has no such mark.
  if (layout == JpegLayout::Cmyk) info.write_Adobe_marker = FALSE;
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * components);
  while (info.next_scanline < info.image_height) {
    const std::uint8_t* from = dots.data() + static_cast<std::size_t>(info.next_scanline) * row.size();
    // Adobe files store inverted inks: 64 is written as 255 - 64 = 191.
    for (std::size_t i = 0; i < row.size(); ++i)
      row[i] = static_cast<JSAMPLE>(layout == JpegLayout::AdobeCmyk ? 255 - from[i] : from[i]);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // Closing flushes the last buffered bytes, so a full disk may only show here.
  return std::fclose(file) == 0;
}

bool WriteOneColourJpeg(const std::filesystem::path& path, int width, int height, unsigned char red,
                        unsigned char green, unsigned char blue, bool progressive) {
  std::vector<std::uint8_t> dots(static_cast<std::size_t>(width) * height * 3);
  for (std::size_t i = 0; i < dots.size(); i += 3) {
    dots[i] = red;
    dots[i + 1] = green;
    dots[i + 2] = blue;
  }
  return WriteJpeg(path, width, height, JpegLayout::Rgb, dots, progressive);
}

}  // namespace cardprint_test
