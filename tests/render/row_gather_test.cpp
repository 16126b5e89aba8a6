#include "render/row_gather.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "render/color_separation.h"

namespace {

using namespace render;

// Both walks of a row (up from its first dot, down from its last), for the first and last row of a
// portrait side of random bytes exactly as large as the surface, so that a read past it shows under the
// address sanitizer, and every channel: both forms give the same line, each value the dye value of its
// dot, and neither writes past the line.
TEST(GatherDyeRow, VectorAndPortableGiveEveryDotsDyeValue) {
  constexpr std::ptrdiff_t kDelta = kLineDots * 3;
  std::vector<BYTE> surface(static_cast<std::size_t>(kDelta) * kImageLines);
  std::mt19937 rng(5);
  for (BYTE& b : surface) b = static_cast<BYTE>(rng());
  constexpr BYTE kGuard = 0xC3;
  for (const int step : {3, -3})
    for (const int row : {0, kImageLines - 1}) {
      const BYTE* rowStart = surface.data() + row * kDelta;
      const BYTE* first = step > 0 ? rowStart : rowStart + (kLineDots - 1) * 3;
      for (int channel = 0; channel < 3; ++channel) {
        std::vector<BYTE> portable(kLineDots + 16, kGuard), vector(kLineDots + 16, kGuard);
        GatherDyeRow(first, step, channel, portable.data(), false);
        GatherDyeRow(first, step, channel, vector.data(), true);
        const std::string where = "step " + std::to_string(step) + " row " + std::to_string(row) + " channel " +
                                  std::to_string(channel);
        ASSERT_EQ(portable, vector) << where;
        for (int d = 0; d < kLineDots; ++d) ASSERT_EQ(portable[d], DyeValue(first[d * step + channel])) << where << d;
        for (std::size_t i = kLineDots; i < vector.size(); ++i) ASSERT_EQ(vector[i], kGuard) << where;
      }
    }
}

}  // namespace
