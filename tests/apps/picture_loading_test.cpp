#include "picture_loading.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include <png.h>
#include <unistd.h>

#include "jpeg_file.h"

namespace cardprint {
namespace {

class PictureLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/cardprint-pictures-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(PictureLoading, PngWithTransparencyLiesOverWhite) {
  // 2 x 1: opaque red, fully transparent.
  const unsigned char rgba[] = {255, 0, 0, 255, 0, 0, 255, 0};
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = 2;
  image.height = 1;
  image.format = PNG_FORMAT_RGBA;
  const auto path = dir_ / "p.png";
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgba, 0, nullptr));
  RgbPicture picture;
  std::string error;
  ASSERT_TRUE(LoadPicture(path, &picture, &error)) << error;
  EXPECT_EQ(picture.width, 2);
  EXPECT_EQ(picture.height, 1);
  EXPECT_EQ(picture.rgb, (std::vector<std::uint8_t>{255, 0, 0, 255, 255, 255}));
}

TEST_F(PictureLoading, JpegDecodesToRgb) {
  const auto path = dir_ / "p.jpg";
  ASSERT_TRUE(cardprint_test::WriteOneColourJpeg(path, 8, 8, 0, 0, 255));

  RgbPicture picture;
  std::string error;
  ASSERT_TRUE(LoadPicture(path, &picture, &error)) << error;
  EXPECT_EQ(picture.width, 8);
  ASSERT_EQ(picture.rgb.size(), 8u * 8 * 3);
  EXPECT_LT(picture.rgb[0], 10);
  EXPECT_GT(picture.rgb[2], 245);
}

// A few hundred bytes that claim 60000 x 60000 dots: refused by the size they state, before the decoder
// allocates gigabytes for it.
TEST_F(PictureLoading, JpegStatingAHugeSizeIsRefusedBeforeDecoding) {
  for (bool progressive : {false, true}) {
    const auto path = dir_ / "huge.jpg";
    ASSERT_TRUE(cardprint_test::WriteOneColourJpeg(path, 8, 8, 10, 20, 30, progressive));
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto frame = bytes.find(progressive ? "\xFF\xC2" : "\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    // Height then width, two bytes each, after the marker, the length and the precision.
    const char huge[4] = {'\xEA', '\x60', '\xEA', '\x60'};
    file.seekp(static_cast<std::streamoff>(frame + 5));
    file.write(huge, sizeof huge);
    file.close();

    RgbPicture picture;
    std::string error;
    EXPECT_FALSE(LoadPicture(path, &picture, &error, 64)) << progressive;
    EXPECT_NE(error.find("picture size 60000x60000 is not supported"), std::string::npos) << error;
  }
}

TEST_F(PictureLoading, MissingDamagedAndForeignFilesAreRefused) {
  RgbPicture picture;
  std::string error;
  EXPECT_FALSE(LoadPicture(dir_ / "none.png", &picture, &error));
  EXPECT_NE(error.find("not found"), std::string::npos);
  std::ofstream(dir_ / "text.png") << "hello";
  EXPECT_FALSE(LoadPicture(dir_ / "text.png", &picture, &error));
  EXPECT_NE(error.find("not a PNG or JPEG"), std::string::npos);
  std::ofstream(dir_ / "cut.png", std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  EXPECT_FALSE(LoadPicture(dir_ / "cut.png", &picture, &error));
  std::ofstream(dir_ / "cut.jpg", std::ios::binary) << std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10);
  EXPECT_FALSE(LoadPicture(dir_ / "cut.jpg", &picture, &error));
  EXPECT_NE(error.find("damaged JPEG"), std::string::npos);
}

}  // namespace
}  // namespace cardprint
