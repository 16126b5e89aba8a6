#include "picture_loading.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include <jpeglib.h>
#include <png.h>

namespace cardprint {
namespace {

bool LoadPng(const std::filesystem::path& path, RgbPicture* out, std::string* error, unsigned maxSide) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    *error = path.string() + ": not a readable PNG picture (" + image.message + ")";
    return false;
  }
  if (image.width == 0 || image.height == 0 || image.width > maxSide || image.height > maxSide) {
    png_image_free(&image);
    *error = path.string() + ": picture size " + std::to_string(image.width) + "x" + std::to_string(image.height) +
             " is not supported";
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  RgbPicture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  // Transparent dots become white, as they would look on a blank card.
  png_color background{255, 255, 255};
  if (!png_image_finish_read(&image, &background, picture.rgb.data(), 0, nullptr)) {
    *error = path.string() + ": damaged PNG picture (" + image.message + ")";
    png_image_free(&image);
    return false;
  }
  *out = std::move(picture);
  return true;
}

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void JpegFail(j_common_ptr info) {
  auto* e = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, e->message);
  std::longjmp(e->jump, 1);
}

void JpegQuiet(j_common_ptr, int) {}

// Kept free of C++ objects with destructors between setjmp and longjmp.
bool DecodeJpeg(std::FILE* file, RgbPicture* picture, char* message, unsigned maxSide) {
  jpeg_decompress_struct info;
  JpegError err;
  info.err = jpeg_std_error(&err.manager);
  err.manager.error_exit = JpegFail;
  err.manager.emit_message = JpegQuiet;
  if (setjmp(err.jump)) {
    std::strncpy(message, err.message, JMSG_LENGTH_MAX - 1);
    message[JMSG_LENGTH_MAX - 1] = 0;
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  // The size the file states is checked before decoding starts: a progressive picture's whole coefficient
  // store is allocated when it starts, gigabytes for a few hundred bytes that claim 60000 x 60000.
  if (info.image_width == 0 || info.image_height == 0 || info.image_width > maxSide || info.image_height > maxSide) {
    std::snprintf(message, JMSG_LENGTH_MAX, "picture size %ux%u is not supported", info.image_width,
                  info.image_height);
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  if (info.output_width == 0 || info.output_height == 0 || info.output_width > maxSide ||
      info.output_height > maxSide || info.output_components != 3) {
    std::strcpy(message, "picture size or colour layout not supported");
    jpeg_destroy_decompress(&info);
    return false;
  }
  picture->width = static_cast<int>(info.output_width);
  picture->height = static_cast<int>(info.output_height);
  picture->rgb.resize(static_cast<std::size_t>(picture->width) * picture->height * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = picture->rgb.data() + static_cast<std::size_t>(info.output_scanline) * picture->width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

bool LoadJpeg(const std::filesystem::path& path, RgbPicture* out, std::string* error, unsigned maxSide) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) {
    *error = path.string() + ": cannot open the picture";
    return false;
  }
  RgbPicture picture;
  char message[JMSG_LENGTH_MAX] = {};
  if (!DecodeJpeg(file.get(), &picture, message, maxSide)) {
    *error = path.string() + ": damaged JPEG picture (" + message + ")";
    return false;
  }
  *out = std::move(picture);
  return true;
}

}  // namespace

bool LoadPicture(const std::filesystem::path& path, RgbPicture* out, std::string* error, int maxSide) {
  const unsigned limit = maxSide > 0 ? static_cast<unsigned>(maxSide) : 0u;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path.string() + ": picture not found or not readable";
    return false;
  }
  unsigned char signature[8] = {};
  in.read(reinterpret_cast<char*>(signature), sizeof signature);
  const auto got = in.gcount();
  in.close();
  if (got >= 8 && std::memcmp(signature, "\x89PNG\r\n\x1a\n", 8) == 0) return LoadPng(path, out, error, limit);
  if (got >= 3 && signature[0] == 0xFF && signature[1] == 0xD8 && signature[2] == 0xFF)
    return LoadJpeg(path, out, error, limit);
  *error = path.string() + ": not a PNG or JPEG picture";
  return false;
}

}  // namespace cardprint
