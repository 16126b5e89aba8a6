/*
 * Checks a decoder that turns the data bytes of one image block into a plane of 1024 x 640 values,
 * one byte per dot, for wire formats 10, 12, 30 and 32. A test calls Start with the format, then
 * Feed with the data whole or in pieces, and reads Done, Image and the problem counters. Feed
 * returns how many bytes it took and stops at the last dot, which leaves the closing CR to the
 * caller. Encoders from the test helpers make most of the input; other streams are written byte by
 * byte, so that the wire layout is pinned down without them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "virtual_printer/image_decoder.h"
#include "wire.h"

namespace {

using vprinter::ImageDecoder;
using vptest::Bytes;

// The result can be less than the size of the data: tests that append a CR rely on that last byte
// being left over.
std::size_t FeedAll(ImageDecoder& decoder, const std::string& data) {
  return decoder.Feed(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
}

// The plane is stored row by row, 1024 values each, whatever the direction of the wire lines. Dot
// (1023, 1) is at index 2047.
std::uint8_t At(const vprinter::Plane& plane, int x, int y) { return plane[static_cast<std::size_t>(y) * 1024 + x]; }

TEST(ImageDecoder, AllWhitePanelInFormat30) {
  ImageDecoder decoder;
  decoder.Start(30);
  const std::string data = vptest::WhitePanel30();
  // 5160 runs of 127 cover 655320 dots, and one more two-byte run covers the last 40.
  ASSERT_EQ(data.size(), 5160u * 2 + 2);
  EXPECT_EQ(FeedAll(decoder, data + "\r"), data.size());  // the CR is not image data
  EXPECT_TRUE(decoder.Done());
  EXPECT_EQ(decoder.ProblemCount(), 0u);
  EXPECT_FALSE(decoder.RunClipped());
  for (std::uint8_t value : decoder.Image()) ASSERT_EQ(value, 1);
}

TEST(ImageDecoder, Format30LinesRunRightToLeftAcrossTheCard) {
  // Line 0 is card column 1023; its first dot is row 0. Two equal values then a different one.
  ImageDecoder decoder;
  decoder.Start(30);
  // 0x82 is a run of two sevens; the 9 stands for itself, as a byte without the top bit is a
  // single value.
  std::string data = Bytes({0x82, 7, 9});
  const std::size_t rest = 655360 - 3;
  for (std::size_t left = rest; left > 0;) {
    const std::size_t run = left >= 127 ? 127 : left;
    // A run of one is malformed in this format, so a single value left over would have to go out
    // bare. Here 655357 values leave a last run of 37.
    data += run >= 2 ? Bytes({static_cast<int>(0x80 + run), 1}) : Bytes({1});
    left -= run;
  }
  EXPECT_EQ(FeedAll(decoder, data), data.size());
  ASSERT_TRUE(decoder.Done());
  EXPECT_EQ(At(decoder.Image(), 1023, 0), 7);
  EXPECT_EQ(At(decoder.Image(), 1023, 1), 7);
  EXPECT_EQ(At(decoder.Image(), 1023, 2), 9);
  EXPECT_EQ(At(decoder.Image(), 1023, 3), 1);
}

TEST(ImageDecoder, Format32LinesRunLeftToRight) {
  // The true asks for the values in left to right order, which format 32 needs; the other formats
  // begin at column 1023.
  const auto values = vptest::DyeValues([](int x, int y) { return static_cast<std::uint8_t>((x + y) % 32); }, true);
  const std::string data = vptest::Packed32(values);
  // A 16-bit word holds three 5-bit values, so 640 dots need 214 words, 428 bytes. With four zero
  // bytes a line has 432, and 1024 lines make 442368.
  ASSERT_EQ(data.size(), 442368u);
  ImageDecoder decoder;
  decoder.Start(32);
  EXPECT_EQ(FeedAll(decoder, data), data.size());
  ASSERT_TRUE(decoder.Done());
  EXPECT_EQ(decoder.ProblemCount(), 0u);
  for (int x : {0, 1, 500, 1023}) {
    // Rows 0 to 2 share the first word of a line, 638 is the last value of a full word, and 639
    // sits alone in the final word.
    for (int y : {0, 1, 2, 638, 639}) ASSERT_EQ(At(decoder.Image(), x, y), (x + y) % 32) << x << "," << y;
  }
}

TEST(ImageDecoder, Format32LineOfFullValues) {
  // 213 words 0x7FFF, then 0x7C00, then four zero bytes, per line.
  std::string line;
  // 0x7FFF holds 31 three times, so 213 words give 639 dots. 0x7C00 has 31 only in its first
  // place, for dot 640, and its two empty places must not be read as dots.
  for (int w = 0; w < 213; ++w) line += Bytes({0x7F, 0xFF});
  line += Bytes({0x7C, 0x00, 0, 0, 0, 0});
  std::string data;
  for (int k = 0; k < 1024; ++k) data += line;
  ImageDecoder decoder;
  decoder.Start(32);
  EXPECT_EQ(FeedAll(decoder, data), data.size());
  ASSERT_TRUE(decoder.Done());
  for (std::uint8_t value : decoder.Image()) ASSERT_EQ(value, 31);
}

// Every dot of a picture of random values lands where its line and dot say, in each format's direction.
TEST(ImageDecoder, EveryDotOfARandomPictureLandsInPlace) {
  // The fixed seed gives the same picture on each run, so a failure can be repeated. Random values
  // reveal a mirrored or shifted image that an even one would hide.
  std::mt19937 random(5);
  std::vector<std::uint8_t> dye(1024 * 640), mono(1024 * 640);
  for (std::uint8_t& v : dye) v = static_cast<std::uint8_t>(random() % 32);
  for (std::uint8_t& v : mono) v = static_cast<std::uint8_t>(random() % 2);
  const auto dyeAt = [&](int x, int y) { return dye[static_cast<std::size_t>(y) * 1024 + x]; };
  const auto monoAt = [&](int x, int y) { return mono[static_cast<std::size_t>(y) * 1024 + x] != 0; };
  struct Case {
    int format;
    std::string data;
    std::function<std::uint8_t(int, int)> expected;
  };
  // The encoder, the line order and the format number of a case have to agree; only format 32
  // takes its values left to right.
  const std::vector<Case> cases = {
      {30, vptest::Rle30(vptest::DyeValues(dyeAt)), dyeAt},
      {32, vptest::Packed32(vptest::DyeValues(dyeAt, true)), dyeAt},
      {10, vptest::Mono10(vptest::MonoBytes(monoAt)), [&](int x, int y) { return monoAt(x, y) ? 1 : 0; }},
      {12, vptest::Mono12(vptest::MonoBytes(monoAt)), [&](int x, int y) { return monoAt(x, y) ? 1 : 0; }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format);
    ImageDecoder decoder;
    decoder.Start(c.format);
    FeedAll(decoder, c.data);
    ASSERT_TRUE(decoder.Done());
    const vprinter::Plane& image = decoder.Image();
    for (int y = 0; y < 640; ++y)
      for (int x = 0; x < 1024; ++x) ASSERT_EQ(At(image, x, y), c.expected(x, y)) << x << "," << y;
  }
}

// A panel cut short keeps blank dots after its last value, however its groups were taken.
TEST(ImageDecoder, PanelCutShortIsBlankAfterItsLastValue) {
  const std::string data = Bytes({0x8C, 9, 0x85, 7, 3, 4});  // 12 x 9, 5 x 7, 3, 4: 19 values
  // Pieces of one byte part each count from its value, pieces of 4 cut between two groups, and the
  // last size feeds everything at once.
  for (const std::size_t piece : {std::size_t{1}, std::size_t{4}, data.size()}) {
    SCOPED_TRACE(testing::Message() << "pieces of " << piece);
    ImageDecoder decoder;
    decoder.Start(30);
    for (std::size_t at = 0; at < data.size(); at += piece) FeedAll(decoder, data.substr(at, piece));
    EXPECT_FALSE(decoder.Done());
    for (int y = 0; y < 40; ++y) {
      const int expected = y < 12 ? 9 : y < 17 ? 7 : y == 17 ? 3 : y == 18 ? 4 : 0;
      ASSERT_EQ(At(decoder.Image(), 1023, y), expected) << y;
    }
  }
}

// One mono format with its matching encoder. The name becomes part of the test's name, so
// googletest allows only letters, digits and underscores in it.
struct MonoCase {
  const char* name;
  int format;
  std::function<std::string(const std::vector<std::uint8_t>&)> encode;
};

class MonoFormats : public ::testing::TestWithParam<MonoCase> {};

// 0x5B as a data byte is sent twice in both mono formats, so nearly every byte here tests that the
// pair is read back as one.
TEST_P(MonoFormats, BracketBytesAreDoubledAndBitsLandOnTheCard) {
  // Every data byte 0x5B, except a black first dot row band to check the dot order.
  const auto bytes = vptest::MonoBytes([](int x, int y) {
    if (y < 8) return x >= 1000;               // byte 0 of the first 24 lines: 0xFF
    // Dot 0 of each group of eight is the top bit, so 01011011 sets dots 1, 3, 4, 6 and 7.
    return ((y % 8) == 1 || (y % 8) == 3 || (y % 8) == 4 || (y % 8) >= 6);  // 0x5B pattern
  });
  const std::string data = GetParam().encode(bytes);
  ImageDecoder decoder;
  decoder.Start(GetParam().format);
  EXPECT_EQ(FeedAll(decoder, data + "\r"), data.size());
  ASSERT_TRUE(decoder.Done());
  EXPECT_EQ(decoder.ProblemCount(), 0u);
  EXPECT_EQ(At(decoder.Image(), 1023, 0), 1);
  // The black band covers columns 1000 to 1023, so 999 is the first dot outside it.
  EXPECT_EQ(At(decoder.Image(), 999, 0), 0);
  EXPECT_EQ(At(decoder.Image(), 500, 9), 1);   // 0x5B = 01011011: dot 1 set
  EXPECT_EQ(At(decoder.Image(), 500, 10), 0);  // dot 2 clear
  EXPECT_EQ(At(decoder.Image(), 500, 15), 1);
}

INSTANTIATE_TEST_SUITE_P(Formats, MonoFormats,
                         ::testing::Values(MonoCase{"MonoRle", 12, vptest::Mono12},
                                           MonoCase{"MonoRaw", 10, vptest::Mono10}),
                         [](const auto& info) { return info.param.name; });

TEST(ImageDecoder, Format12RunOfBracketsOnTheWire) {
  // Runs of 127 give 0xFF 0x5B 0x5B; 81920 = 645 x 127 + 5.
  std::string data;
  for (int i = 0; i < 645; ++i) data += Bytes({0xFF, 0x5B, 0x5B});
  // The count byte is 0x80 plus the length, here 5. The doubled value still counts as one, so five
  // bytes come from these three.
  data += Bytes({0x85, 0x5B, 0x5B});
  ImageDecoder decoder;
  decoder.Start(12);
  EXPECT_EQ(FeedAll(decoder, data), data.size());
  ASSERT_TRUE(decoder.Done());
  EXPECT_EQ(decoder.ProblemCount(), 0u);
}

TEST(ImageDecoder, Format10BlackLineIsEightyFullBytes) {
  std::string data(80, '\xFF');
  data += std::string(81920 - 80, '\0');
  ImageDecoder decoder;
  decoder.Start(10);
  EXPECT_EQ(FeedAll(decoder, data), data.size());
  ASSERT_TRUE(decoder.Done());
  for (int y = 0; y < 640; ++y) ASSERT_EQ(At(decoder.Image(), 1023, y), 1);
  EXPECT_EQ(At(decoder.Image(), 1022, 0), 0);
}

TEST(ImageDecoder, SplitAnywhereGivesTheSameImage) {
  const auto bytes = vptest::MonoBytes([](int x, int y) { return (x * 7 + y * 3) % 11 == 0 || y == 91; });
  const std::string data = vptest::Mono12(bytes);
  ImageDecoder whole;
  whole.Start(12);
  FeedAll(whole, data);
  ImageDecoder pieces;
  pieces.Start(12);
  std::size_t at = 0;
  // The step goes from 1 to 13 and starts over, so the cuts wander through the data and fall at
  // varying places within its groups.
  for (std::size_t step = 1; at < data.size(); step = step % 13 + 1) {
    const std::size_t n = std::min(step, data.size() - at);
    ASSERT_EQ(pieces.Feed(reinterpret_cast<const std::uint8_t*>(data.data()) + at, n), n);
    at += n;
  }
  ASSERT_TRUE(pieces.Done());
  EXPECT_EQ(pieces.Image(), whole.Image());
}

TEST(ImageDecoder, MalformedDataIsReportedNotOverrun) {
  struct Case {
    const char* what;
    int format;
    std::string data;
  };
  // Each case is far too short for a whole image, so Done must stay false whatever the decoder
  // makes of the bad byte.
  const std::vector<Case> cases = {
      {"value above 31", 30, Bytes({40})},
      {"run of one", 30, Bytes({0x81, 1})},
      {"lone bracket", 10, Bytes({0x5B, 0x00})},
      {"literal count zero", 12, Bytes({0x00})},
  };
  for (const Case& c : cases) {
    ImageDecoder decoder;
    decoder.Start(c.format);
    FeedAll(decoder, c.data);
    // At least one, because the test does not fix how often a single mistake is counted.
    EXPECT_GE(decoder.ProblemCount(), 1u) << c.what;
    EXPECT_FALSE(decoder.Done()) << c.what;
  }
  // A run that reaches past the end is cut at the image's last value.
  ImageDecoder decoder;
  decoder.Start(30);
  std::string data;
  // 5161 runs of 127 make 655447 values, 87 too many. The last run is still read in full, but only
  // its first 40 values count, so Units stops at 655360.
  for (int i = 0; i < 5161; ++i) data += Bytes({0xFF, 0x01});
  EXPECT_EQ(FeedAll(decoder, data), data.size());
  EXPECT_TRUE(decoder.Done());
  EXPECT_TRUE(decoder.RunClipped());
  EXPECT_EQ(decoder.Units(), 655360u);
}

}  // namespace
