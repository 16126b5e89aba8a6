#include "render/column_gather.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "render/color_separation.h"

namespace {

using namespace render;

// A landscape side of random bytes, exactly as large as the surface so that a read past it shows
// under the address sanitizer.
struct Surface {
  static constexpr int kWidth = kImageLines, kHeight = kLineDots;
  static constexpr std::ptrdiff_t kDelta = kWidth * 3;
  Surface() : bytes(static_cast<std::size_t>(kDelta) * kHeight) {
    std::mt19937 rng(21);
    for (BYTE& b : bytes) b = static_cast<BYTE>(rng());
  }
  std::vector<BYTE> bytes;
};

// The group's lines plus one more, which neither form may write.
struct Lines {
  static constexpr BYTE kGuard = 0xC3;
  Lines() : storage(static_cast<std::size_t>(kColumnGroup + 1) * kLineDots, kGuard) {}
  BYTE (*lines())[kLineDots] { return reinterpret_cast<BYTE(*)[kLineDots]>(storage.data()); }
  std::vector<BYTE> storage;
};

// Every way a group runs (columns to the right or left, rows down or up), at both edges of the side and
// inside it, for every channel: both forms give the same lines, each value the dye value of its dot.
TEST(GatherDyeColumns, VectorAndPortableGiveEveryDotsDyeValue) {
  const Surface s;
  const BYTE* base = s.bytes.data();
  struct Walk {
    int next;
    bool up;
  };
  for (const Walk walk : {Walk{3, false}, Walk{-3, false}, Walk{3, true}, Walk{-3, true}}) {
    const std::ptrdiff_t step = walk.up ? -Surface::kDelta : Surface::kDelta;
    const std::ptrdiff_t firstRow = walk.up ? (Surface::kHeight - 1) * Surface::kDelta : 0;
    // The first column of a group at the side's left edge, inside it, and at its right edge.
    for (int leftmost : {0, 333, Surface::kWidth - kColumnGroup}) {
      const int firstColumn = walk.next > 0 ? leftmost : leftmost + kColumnGroup - 1;
      const BYTE* first = base + firstRow + firstColumn * 3;
      for (int channel = 0; channel < 3; ++channel) {
        Lines portable, vector;
        GatherDyeColumns(first, step, walk.next, channel, portable.lines(), false);
        GatherDyeColumns(first, step, walk.next, channel, vector.lines(), true);
        const std::string where = "next " + std::to_string(walk.next) + (walk.up ? " up" : " down") + " column " +
                                  std::to_string(leftmost) + " channel " + std::to_string(channel);
        ASSERT_EQ(portable.storage, vector.storage) << where;
        for (int j = 0; j < kColumnGroup; ++j)
          for (int d = 0; d < kLineDots; d += 37) {
            const BYTE* dot = first + d * step + j * walk.next;
            ASSERT_EQ(portable.lines()[j][d], DyeValue(dot[channel])) << where << " line " << j << " dot " << d;
          }
        for (int d = 0; d < kLineDots; ++d) ASSERT_EQ(vector.lines()[kColumnGroup][d], Lines::kGuard) << where;
      }
    }
  }
}

}  // namespace
