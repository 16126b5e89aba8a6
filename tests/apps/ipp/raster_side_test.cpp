/*
 * Checks how raster pages become the RGB dots of a CardSide. StartSide accepts or refuses a format
 * and sets up the side, WriteRow converts one row at a time into side.rgb, and DitherToBlack turns
 * the dots to pure black or white. StartSide has to succeed first, since the tests then index
 * side.rgb directly: three bytes a dot, row after row from the top.
 */
#include "raster_side.h"

#include <gtest/gtest.h>

namespace cardipp {
namespace {

struct FormatCase {
  const char* name;
  RasterFormat format;
  std::vector<std::uint8_t> row;
  std::array<std::uint8_t, 6> expected;  // the first two dots
};

class RasterRows : public ::testing::TestWithParam<FormatCase> {};

TEST_P(RasterRows, BecomeRgbDots) {
  const FormatCase& c = GetParam();
  CardSide side;
  std::string error;
  ASSERT_TRUE(StartSide(c.format, &side, &error)) << error;
  WriteRow(c.format, 1, c.row.data(), &side);
  // With a width of 2 the second row starts at byte 2 * 3 = 6; row 0 is left unwritten to check
  // its white.
  const std::uint8_t* dots = side.rgb.data() + side.width * 3;
  EXPECT_EQ(std::vector<std::uint8_t>(dots, dots + 6), std::vector<std::uint8_t>(c.expected.begin(), c.expected.end()));
  EXPECT_EQ(side.rgb[0], 255) << "rows not written stay white";
}

// Black values count ink, so they come out inverted: 55 gives 255 - 55 = 200. At one bit a dot the
// high bit is the leftmost dot: 0x40 is 01000000, so dot 0 is white and dot 1 black, and a ninth
// dot needs the second byte.
INSTANTIATE_TEST_SUITE_P(
    Formats, RasterRows,
    ::testing::Values(FormatCase{"Rgb", {2, 2, 24, RasterColours::Rgb}, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
                      FormatCase{"Gray", {2, 2, 8, RasterColours::Gray}, {0, 200}, {0, 0, 0, 200, 200, 200}},
                      FormatCase{"Black8", {2, 2, 8, RasterColours::Black}, {255, 55}, {0, 0, 0, 200, 200, 200}},
                      FormatCase{"Black1", {9, 2, 1, RasterColours::Black}, {0x40, 0x80}, {255, 255, 255, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RasterSide, RefusesPagesNoCardTakes) {
  CardSide side;
  std::string error;
  EXPECT_FALSE(StartSide({0, 640, 24, RasterColours::Rgb}, &side, &error));
  EXPECT_FALSE(StartSide({kMaxSideDots + 1, 640, 24, RasterColours::Rgb}, &side, &error));
  EXPECT_NE(error.find("at most"), std::string::npos) << error;
  EXPECT_FALSE(StartSide({640, 1024, 16, RasterColours::Gray}, &side, &error));
  EXPECT_TRUE(side.rgb.empty());
}

TEST(RasterSide, RowsOutsideThePageAreIgnored) {
  const RasterFormat format{2, 2, 8, RasterColours::Gray};
  CardSide side;
  std::string error;
  ASSERT_TRUE(StartSide(format, &side, &error));
  const std::uint8_t row[2] = {0, 0};
  // Rows count from 0, so row 2 lies just below a side two rows high.
  WriteRow(format, 2, row, &side);
  WriteRow({3, 2, 8, RasterColours::Gray}, 0, row, &side);  // a row of another width
  for (const std::uint8_t v : side.rgb) EXPECT_EQ(v, 255);
  EXPECT_EQ(side.rowsWritten, 0);
  WriteRow(format, 1, row, &side);
  EXPECT_EQ(side.rowsWritten, 1) << "one row of two: the page is not whole";
}

TEST(RasterSide, DitherLeavesOnlyBlackAndWhiteInProportion) {
  CardSide side;
  std::string error;
  ASSERT_TRUE(StartSide({64, 64, 24, RasterColours::Rgb}, &side, &error));
  for (std::size_t i = 0; i < side.rgb.size(); i += 3) {
    side.rgb[i] = 128;
    side.rgb[i + 1] = 128;
    side.rgb[i + 2] = 128;
  }
  DitherToBlack(&side);
  std::size_t black = 0;
  for (std::size_t i = 0; i < side.rgb.size(); i += 3) {
    ASSERT_TRUE(side.rgb[i] == 0 || side.rgb[i] == 255);
    ASSERT_TRUE(side.rgb[i] == side.rgb[i + 1] && side.rgb[i] == side.rgb[i + 2]);
    black += side.rgb[i] == 0;
  }
  // 128 of 255 is about half white, so between 1844 and 2252 of the 4096 dots must be black.
  EXPECT_NEAR(static_cast<double>(black) / (64 * 64), 0.5, 0.05);
}

}  // namespace
}  // namespace cardipp
