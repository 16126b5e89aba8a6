// The encoded panels of whole sides, read back by the virtual printer's own stream reader and
// compared with the card surfaces dot for dot, in every orientation, rotation and format.
#include <gtest/gtest.h>

#include <random>

#include "job_fixture.h"
#include "render/color_separation.h"
#include "virtual_printer/stream_reader.h"

namespace render_test {
namespace {

// Keeps what the reader reports, in order of arrival. Firmware data counts as an anomaly because a
// print job is expected to have none.
struct Collect : vprinter::StreamSink {
  std::vector<std::string> commands;
  std::vector<vprinter::ImageBlock> images;
  std::vector<std::string> anomalies;
  void OnCommand(const std::string& text) override { commands.push_back(text); }
  void OnImage(vprinter::ImageBlock&& block) override { images.push_back(std::move(block)); }
  void OnFirmware(std::size_t, bool, bool) override { anomalies.push_back("firmware"); }
  void OnAnomaly(const std::string& what) override { anomalies.push_back(what); }
};

struct Case {
  bool portrait;
  bool rotated;
  bool uncompressed;
};

// The surface dot that lands on landscape card dot (x, y).
void SurfaceDotOf(const Case& c, int x, int y, int* sx, int* sy) {
  // A portrait surface is 640 wide and 1024 high, so the axes swap. Upright, card dot (0, 0) comes
  // from surface dot (639, 0) and (1023, 639) from (0, 1023). Rotation reverses both coordinates.
  if (!c.portrait) {
    *sx = c.rotated ? 1023 - x : x;
    *sy = c.rotated ? 639 - y : y;
  } else {
    *sx = c.rotated ? y : 639 - y;
    *sy = c.rotated ? 1023 - x : x;
  }
}

class PrinterDecode : public ::testing::TestWithParam<Case> {};

TEST_P(PrinterDecode, PanelsArriveAsTheSurfacesHoldThem) {
  const Case c = GetParam();
  JobFixture f(c.portrait);
  UseExampleSettings(f.settings());
  f.settings().rotate180 = c.rotated ? 1 : 0;
  f.settings().uncompressedData = c.uncompressed ? 1 : 0;
  ASSERT_TRUE(f.StartDoc());
  std::mt19937 rng(11);
  ASSERT_TRUE(f.Page([&](JobFixture& fx) {
    const render::Canvas& cv = fx.canvas();
    for (int y = 0; y < cv.height; ++y)
      for (int x = 0; x < cv.width; ++x) {
        // Colour fills two of every three tiles of 7 x 5 dots, which leaves white gaps. Black is
        // then scattered over both, and the last line adds stripes three dots wide in which all
        // channels are 0x5B, the code of '[', under black.
        if ((x / 7 + y / 5) % 3) fx.SetColor(x, y, BYTE(x * 5), BYTE(y * 3), BYTE(rng()));
        if ((x ^ y) % 11 == 0 || rng() % 3 == 0) fx.SetBlack(x, y);
        if (x % 97 < 3) fx.SetBlack(x, y), fx.SetColor(x, y, 0x5B, 0x5B, 0x5B);
      }
  }));
  ASSERT_TRUE(f.EndDoc());

  Collect sink;
  vprinter::StreamReader reader;
  reader.Feed(reinterpret_cast<const std::uint8_t*>(f.stream().data()), f.stream().size(), sink);
  // Idle after the last byte means that no command or image was left half read.
  EXPECT_TRUE(reader.Idle()) << reader.Position();
  // front() on an empty vector would be undefined, but gtest evaluates the streamed message only
  // when the check fails.
  EXPECT_TRUE(sink.anomalies.empty()) << sink.anomalies.front();
  // The images arrive as yellow, magenta, cyan and black, and the panel index below relies on that
  // order.
  ASSERT_EQ(sink.images.size(), 4u);
  const render::Canvas& cv = f.canvas();
  for (int panel = 0; panel < 4; ++panel) {
    const vprinter::ImageBlock& block = sink.images[panel];
    EXPECT_TRUE(block.closed);
    EXPECT_EQ(block.problemCount, 0u) << (block.problems.empty() ? "" : block.problems.front());
    // Colour panels use format 30, or 32 when uncompressed; the black panel uses 12, or 10.
    EXPECT_EQ(block.format, panel < 3 ? (c.uncompressed ? 32 : 30) : (c.uncompressed ? 10 : 12));
    ASSERT_EQ(block.image.size(), vprinter::kCardDots);
    // Stops after five wrong dots in a panel, since one wrong scan order would otherwise report
    // hundreds of thousands.
    int mismatches = 0;
    for (int y = 0; y < 640 && mismatches < 5; ++y)
      for (int x = 0; x < 1024 && mismatches < 5; ++x) {
        int sx, sy;
        SurfaceDotOf(c, x, y, &sx, &sy);
        int expected;
        if (panel < 3) {
          const BYTE* dot = cv.colorBits + static_cast<std::ptrdiff_t>(sy) * cv.colorDelta + sx * 3;
          expected = panel == 0 ? render::YellowValue(dot) : panel == 1 ? render::MagentaValue(dot) : render::CyanValue(dot);
        } else {
          const BYTE byte = cv.blackBits[static_cast<std::ptrdiff_t>(sy) * cv.blackDelta + sx / 8];
          // A clear bit on the surface is black, and the reader gives black as 1. Column 10 is in
          // byte 1 under the mask 0x20.
          expected = (byte & (0x80 >> (sx % 8))) ? 0 : 1;
        }
        const int got = block.image[static_cast<std::size_t>(y) * 1024 + x];
        if (got != expected) {
          ++mismatches;
          ADD_FAILURE() << "panel " << panel << " card (" << x << "," << y << ") surface (" << sx << "," << sy
                        << "): " << got << " != " << expected;
        }
      }
  }
}

// All eight combinations of the three flags. The generated names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(AllScanOrders, PrinterDecode,
                         ::testing::Values(Case{false, false, false}, Case{false, true, false}, Case{true, false, false},
                                           Case{true, true, false}, Case{false, false, true}, Case{false, true, true},
                                           Case{true, false, true}, Case{true, true, true}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.portrait ? "Portrait" : "Landscape") +
                                  (info.param.rotated ? "Rotated" : "Upright") +
                                  (info.param.uncompressed ? "Format32And10" : "Format30And12");
                         });

}  // namespace
}  // namespace render_test
