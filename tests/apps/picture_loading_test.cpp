#include "picture_loading.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <png.h>
#include <unistd.h>

#include "jpeg_file.h"

namespace cardprint {
namespace {

using cardprint_test::JpegLayout;

struct Rgba {
  std::uint8_t r, g, b, a;
};
using DotColour = std::function<Rgba(int x, int y)>;

// Writes a PNG row by row, each row made again for each pass of an interlaced file, so a large picture
// takes no memory of its size. Grey layouts take the red value; 16-bit ones the 8-bit value repeated.
bool WritePng(const std::filesystem::path& path, int width, int height, int colourType, int bitDepth,
              bool interlaced, const DotColour& colour) {
  const bool grey = (colourType & PNG_COLOR_MASK_COLOR) == 0, alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0;
  const int samples = (grey ? 1 : 3) + (alpha ? 1 : 0), bytes = bitDepth / 8;
  std::vector<png_byte> row(static_cast<std::size_t>(width) * samples * bytes);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bitDepth, colourType,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < height; ++y) {
      png_bytep to = row.data();
      for (int x = 0; x < width; ++x) {
        const Rgba c = colour(x, y);
        const std::uint8_t values[4] = {c.r, c.g, c.b, c.a};
        for (int s = 0; s < samples; ++s) {
          const std::uint8_t v = grey && s == 1 ? c.a : values[s];
          for (int b = 0; b < bytes; ++b) *to++ = v;
        }
      }
      png_write_row(png, row.data());
    }
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

// Colour of the dot at (x, y), and whether it is within `slack` of (r, g, b) in every channel.
::testing::AssertionResult DotIs(const RgbPicture& picture, int x, int y, int r, int g, int b, int slack = 8) {
  if (x >= picture.width || y >= picture.height)
    return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is outside " << picture.width << "x"
                                         << picture.height;
  const std::uint8_t* p = &picture.rgb[(static_cast<std::size_t>(y) * picture.width + x) * 3];
  if (std::abs(p[0] - r) <= slack && std::abs(p[1] - g) <= slack && std::abs(p[2] - b) <= slack)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << int{p[0]} << "," << int{p[1]} << ","
                                       << int{p[2]} << ", expected " << r << "," << g << "," << b;
}

// A one-colour 8 x 8 JPEG whose frame header states width x height instead.
bool WriteJpegStating(const std::filesystem::path& path, bool progressive, int width, int height) {
  if (!cardprint_test::WriteOneColourJpeg(path, 8, 8, 10, 20, 30, progressive)) return false;
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto frame = bytes.find(progressive ? "\xFF\xC2" : "\xFF\xC0");
  if (frame == std::string::npos) return false;
  // Height then width, two bytes each, after the marker, the length and the precision.
  const char size[4] = {static_cast<char>(height >> 8), static_cast<char>(height & 0xFF),
                        static_cast<char>(width >> 8), static_cast<char>(width & 0xFF)};
  file.seekp(static_cast<std::streamoff>(frame + 5));
  file.write(size, sizeof size);
  return static_cast<bool>(file);
}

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
    ASSERT_TRUE(WriteJpegStating(path, progressive, 60000, 60000));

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

// A picture much larger than its box: its left tenth black, then red over green on the left half and blue
// over white on the right.
Rgba Quarters(int x, int y, int width, int height) {
  if (x < width / 10) return {0, 0, 0, 255};
  const bool top = y < height / 2;
  if (x < width / 2) return top ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255};
  return top ? Rgba{0, 0, 255, 255} : Rgba{255, 255, 255, 255};
}

struct Sample {
  int x, y;
  Rgba colour;
};

struct LargeCase {
  int width, height;
  bool interlaced;
  PictureFit fit;
  int shrunkWidth, shrunkHeight;
  std::vector<Sample> samples;
};

constexpr Rgba kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255};

class LargePictures : public PictureLoading, public ::testing::WithParamInterface<LargeCase> {};

TEST_P(LargePictures, AreShrunkWhileReadToTheDotsTheirBoxShows) {
  const LargeCase& c = GetParam();
  const auto path = dir_ / "large.png";
  ASSERT_TRUE(WritePng(path, c.width, c.height, PNG_COLOR_TYPE_RGB, 8, c.interlaced,
                       [&](int x, int y) { return Quarters(x, y, c.width, c.height); }));
  RgbPicture picture;
  std::string error;
  ASSERT_TRUE(LoadPictureFor(path, PictureBox{300, 360, c.fit}, &picture, &error)) << error;
  EXPECT_EQ(picture.width, c.shrunkWidth);
  EXPECT_EQ(picture.height, c.shrunkHeight);
  ASSERT_EQ(picture.rgb.size(), static_cast<std::size_t>(c.shrunkWidth) * c.shrunkHeight * 3);
  for (const Sample& s : c.samples)
    EXPECT_TRUE(DotIs(picture, s.x, s.y, s.colour.r, s.colour.g, s.colour.b, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Fits, LargePictures,
    ::testing::Values(
        // 20000 x 400, wider than a picture read whole may be, in a 300 x 360 box: 300 x 6 whole, its black
        // tenth 30 dots wide.
        LargeCase{20000, 400, false, PictureFit::Contain, 300, 6,
                  {{10, 1, kBlack}, {100, 1, kRed}, {200, 2, kBlue}, {100, 3, kGreen}, {299, 5, kWhite}}},
        // Cut to the middle 333 x 400 and shrunk to the box: no black is left.
        LargeCase{20000, 400, false, PictureFit::Cover, 300, 360,
                  {{0, 0, kRed}, {10, 100, kRed}, {299, 100, kBlue}, {10, 300, kGreen}, {299, 359, kWhite}}},
        LargeCase{20000, 400, false, PictureFit::Stretch, 300, 360,
                  {{10, 100, kBlack}, {100, 179, kRed}, {200, 100, kBlue}, {100, 180, kGreen}, {299, 359, kWhite}}},
        // Interlaced pictures come in seven passes of scattered dots.
        LargeCase{3001, 997, true, PictureFit::Contain, 300, 100,
                  {{10, 10, kBlack}, {100, 10, kRed}, {200, 10, kBlue}, {100, 90, kGreen}, {299, 99, kWhite}}}));

TEST_F(PictureLoading, ShrunkDotIsTheAverageOfTheDotsItCovers) {
  // 4 x 2 into a 2 x 1 box: each dot of the result is the mean of a 2 x 2 square.
  const std::uint8_t values[2][4] = {{0, 100, 10, 10}, {200, 60, 250, 255}};
  const auto path = dir_ / "mean.png";
  ASSERT_TRUE(WritePng(path, 4, 2, PNG_COLOR_TYPE_GRAY, 8, false, [&](int x, int y) {
    const std::uint8_t v = values[y][x];
    return Rgba{v, v, v, 255};
  }));
  RgbPicture picture;
  std::string error;
  ASSERT_TRUE(LoadPictureFor(path, PictureBox{2, 1, PictureFit::Stretch}, &picture, &error)) << error;
  EXPECT_EQ(picture.rgb, (std::vector<std::uint8_t>{90, 90, 90, 131, 131, 131}));
  // A box larger than the picture keeps it as it is: pictures are never enlarged when read.
  ASSERT_TRUE(LoadPictureFor(path, PictureBox{400, 200, PictureFit::Contain}, &picture, &error)) << error;
  EXPECT_EQ(picture.width, 4);
  EXPECT_EQ(picture.height, 2);
  // A box far larger than the card is read as the card's long edge at most.
  const auto wide = dir_ / "wide.png";
  ASSERT_TRUE(WritePng(wide, 3000, 10, PNG_COLOR_TYPE_GRAY, 8, false, [](int, int) { return Rgba{7, 7, 7, 255}; }));
  ASSERT_TRUE(LoadPictureFor(wide, PictureBox{6000, 3000, PictureFit::Stretch}, &picture, &error)) << error;
  EXPECT_EQ(picture.width, kLargestShownSide);
  EXPECT_EQ(picture.height, 10);
}

struct PngLayout {
  const char* name;
  int colourType, bitDepth;
  bool interlaced;
};

class PngLayouts : public PictureLoading, public ::testing::WithParamInterface<PngLayout> {};

TEST_P(PngLayouts, ReadAsRgbOverWhite) {
  const PngLayout& l = GetParam();
  const bool grey = (l.colourType & PNG_COLOR_MASK_COLOR) == 0, alpha = (l.colourType & PNG_COLOR_MASK_ALPHA) != 0;
  // 5 x 3, odd sizes so that some passes of an interlaced file are empty; every other dot half transparent.
  const auto colour = [](int x, int y) {
    return Rgba{static_cast<std::uint8_t>(x * 60), static_cast<std::uint8_t>(y * 120),
                static_cast<std::uint8_t>(250 - x * 50), static_cast<std::uint8_t>((x + y) % 2 ? 128 : 255)};
  };
  const auto path = dir_ / "layout.png";
  ASSERT_TRUE(WritePng(path, 5, 3, l.colourType, l.bitDepth, l.interlaced, colour));
  RgbPicture picture;
  std::string error;
  ASSERT_TRUE(LoadPicture(path, &picture, &error)) << error;
  ASSERT_EQ(picture.width, 5);
  ASSERT_EQ(picture.height, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      const Rgba c = colour(x, y);
      const int a = alpha ? c.a : 255;
      const auto over = [a](int v) { return (v * a + 255 * (255 - a)) / 255; };
      const int r = over(c.r), g = over(grey ? c.r : c.g), b = over(grey ? c.r : c.b);
      EXPECT_TRUE(DotIs(picture, x, y, r, g, b, 1)) << l.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, PngLayouts,
                         ::testing::Values(PngLayout{"grey", PNG_COLOR_TYPE_GRAY, 8, false},
                                           PngLayout{"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
                                           PngLayout{"16-bit RGB", PNG_COLOR_TYPE_RGB, 16, false},
                                           PngLayout{"16-bit RGBA, interlaced", PNG_COLOR_TYPE_RGBA, 16, true},
                                           PngLayout{"RGB, interlaced", PNG_COLOR_TYPE_RGB, 8, true}));

struct JpegCase {
  JpegLayout layout;
  std::vector<std::uint8_t> dot;  // one dot in the layout
  Rgba expected;
};

class JpegLayouts : public PictureLoading, public ::testing::WithParamInterface<JpegCase> {};

TEST_P(JpegLayouts, AreConvertedToRgb) {
  const JpegCase& c = GetParam();
  std::vector<std::uint8_t> dots;
  for (int i = 0; i < 16 * 16; ++i) dots.insert(dots.end(), c.dot.begin(), c.dot.end());
  const auto path = dir_ / "layout.jpg";
  ASSERT_TRUE(cardprint_test::WriteJpeg(path, 16, 16, c.layout, dots));
  RgbPicture picture;
  std::string error;
  ASSERT_TRUE(LoadPicture(path, &picture, &error)) << error;
  ASSERT_EQ(picture.width, 16);
  EXPECT_TRUE(DotIs(picture, 8, 8, c.expected.r, c.expected.g, c.expected.b, 4));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, JpegLayouts,
    ::testing::Values(JpegCase{JpegLayout::Grey, {100}, {100, 100, 100, 255}},
                      // Full magenta and a quarter of black leave three quarters of red and blue.
                      JpegCase{JpegLayout::Cmyk, {0, 255, 0, 64}, {191, 0, 191, 255}},
                      JpegCase{JpegLayout::AdobeCmyk, {0, 255, 0, 64}, {191, 0, 191, 255}},
                      JpegCase{JpegLayout::AdobeCmyk, {255, 0, 255, 0}, {0, 255, 0, 255}},
                      JpegCase{JpegLayout::Rgb, {20, 140, 220}, {20, 140, 220, 255}}));

// The quarters picture as an RGB JPEG.
bool WriteQuartersJpeg(const std::filesystem::path& path, int width, int height) {
  std::vector<std::uint8_t> dots;
  dots.reserve(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Rgba c = Quarters(x, y, width, height);
      dots.insert(dots.end(), {c.r, c.g, c.b});
    }
  return cardprint_test::WriteJpeg(path, width, height, JpegLayout::Rgb, dots);
}

TEST_F(PictureLoading, LargeJpegIsShrunkWhileRead) {
  const auto path = dir_ / "large.jpg";
  ASSERT_TRUE(WriteQuartersJpeg(path, 2400, 1600));
  RgbPicture picture;
  std::string error;
  ASSERT_TRUE(LoadPictureFor(path, PictureBox{240, 160, PictureFit::Stretch}, &picture, &error)) << error;
  EXPECT_EQ(picture.width, 240);
  EXPECT_EQ(picture.height, 160);
  for (const Sample& s : std::vector<Sample>{{10, 40, kBlack}, {60, 40, kRed}, {180, 40, kBlue}, {60, 120, kGreen},
                                             {180, 120, kWhite}})
    EXPECT_TRUE(DotIs(picture, s.x, s.y, s.colour.r, s.colour.g, s.colour.b));
}

// A middle cut keeps the picture's own dots, in memory of the cut's size.
TEST_F(PictureLoading, MiddleCutKeepsThePicturesDots) {
  const auto png = dir_ / "wide.png", jpeg = dir_ / "large.jpg";
  ASSERT_TRUE(WritePng(png, 20000, 400, PNG_COLOR_TYPE_RGB, 8, false,
                       [](int x, int y) { return Quarters(x, y, 20000, 400); }));
  ASSERT_TRUE(WriteQuartersJpeg(jpeg, 2400, 1600));
  const struct {
    std::filesystem::path path;
    int width, height;  // asked for
    int cutWidth, cutHeight;
    std::vector<Sample> samples;  // either side of the middle column and row
  } cases[] = {
      {png, 300, 360, 300, 360, {{149, 0, kRed}, {150, 0, kBlue}, {149, 359, kGreen}, {150, 359, kWhite}}},
      // Higher than the picture: all its rows.
      {jpeg, 100, 2000, 100, 1600, {{47, 2, kRed}, {52, 2, kBlue}, {47, 1597, kGreen}, {52, 1597, kWhite}}},
  };
  for (const auto& c : cases) {
    RgbPicture picture;
    std::string error;
    ASSERT_TRUE(LoadPictureMiddle(c.path, c.width, c.height, &picture, &error)) << error;
    EXPECT_EQ(picture.width, c.cutWidth) << c.path;
    EXPECT_EQ(picture.height, c.cutHeight) << c.path;
    for (const Sample& s : c.samples)
      EXPECT_TRUE(DotIs(picture, s.x, s.y, s.colour.r, s.colour.g, s.colour.b)) << c.path;
  }
}

// The size comes from the header: a baseline JPEG stating 40000 x 30000 over 8 x 8 dots of data is not decoded.
TEST_F(PictureLoading, SizeIsReadFromTheHeaderAlone) {
  const auto png = dir_ / "wide.png", interlaced = dir_ / "interlaced.png", jpeg = dir_ / "claims.jpg";
  ASSERT_TRUE(WritePng(png, 20000, 400, PNG_COLOR_TYPE_RGB, 8, false, [](int, int) { return kRed; }));
  ASSERT_TRUE(WritePng(interlaced, 301, 97, PNG_COLOR_TYPE_GRAY_ALPHA, 16, true, [](int, int) { return kRed; }));
  ASSERT_TRUE(WriteJpegStating(jpeg, false, 40000, 30000));
  const struct {
    std::filesystem::path path;
    int width, height;
  } cases[] = {{png, 20000, 400}, {interlaced, 301, 97}, {jpeg, 40000, 30000}};
  for (const auto& c : cases) {
    int width = 0, height = 0;
    std::string error;
    ASSERT_TRUE(ReadPictureSize(c.path, &width, &height, &error)) << error;
    EXPECT_EQ(width, c.width) << c.path;
    EXPECT_EQ(height, c.height) << c.path;
  }
}

TEST_F(PictureLoading, UnreadablePicturesAreRefusedSayingWhy) {
  // A JPEG cut short would print with grey rows where the rest was.
  const auto whole = dir_ / "whole.jpg";
  std::vector<std::uint8_t> dots(64 * 64 * 3);
  for (std::size_t i = 0; i < dots.size(); ++i) dots[i] = static_cast<std::uint8_t>(i * 37 % 251);
  ASSERT_TRUE(cardprint_test::WriteJpeg(whole, 64, 64, JpegLayout::Rgb, dots));
  std::ifstream in(whole, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto cut = dir_ / "cut.jpg";
  std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() * 2 / 3);
  // Wider than any picture that can be read.
  const auto wide = dir_ / "wide.png";
  ASSERT_TRUE(WritePng(wide, 70000, 1, PNG_COLOR_TYPE_GRAY, 8, false, [](int, int) { return Rgba{0, 0, 0, 255}; }));

  // A progressive JPEG is decoded from a store of all of it: one claiming 12000 x 12000 is refused by its size.
  const auto progressive = dir_ / "progressive.jpg";
  ASSERT_TRUE(WriteJpegStating(progressive, true, 12000, 12000));

  struct Refusal {
    std::filesystem::path path;
    std::string message;
    bool byHeader;  // the header alone tells
  };
  for (const Refusal& r :
       {Refusal{cut, cut.string() + ": damaged JPEG picture (the file ends before the picture does)", false},
        Refusal{wide, wide.string() + ": picture size 70000x1 is not supported (at most 65535 dots a side)", true},
        Refusal{progressive, progressive.string() + ": a progressive JPEG of 12000x12000 dots needs 411 MB to be read, "
                                                    "more than 256 MB; save it as a baseline JPEG, or smaller",
                true}}) {
    RgbPicture picture;
    std::string error;
    EXPECT_FALSE(LoadPictureFor(r.path, PictureBox{100, 100, PictureFit::Contain}, &picture, &error));
    EXPECT_EQ(error, r.message);
    int width = 0, height = 0;
    std::string headerError;
    EXPECT_EQ(ReadPictureSize(r.path, &width, &height, &headerError), !r.byHeader) << r.path;
    if (r.byHeader) {
      EXPECT_EQ(headerError, r.message);
    }
  }
}

}  // namespace
}  // namespace cardprint
