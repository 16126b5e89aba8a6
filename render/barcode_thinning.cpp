#include <vector>

#include "render/mono_conversion.h"

namespace render {
namespace {

inline bool IsBlack(const BYTE* row, int x) { return (row[x >> 3] & (0x80 >> (x & 7))) == 0; }
inline void MakeWhite(BYTE* row, int x) { row[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7)); }

}  // namespace

void ThinBarcode(const MonoSide& black, bool landscape) {
  const int w = black.width;
  const int h = black.height;
  // Whole bytes of a row, the last one partly used when the width is not a multiple of 8.
  const int rowBytes = (w + 7) / 8;
  if (!landscape) {
    // The printer's lines follow each other down the rows: end a vertical run one dot early.
    for (int i = 1; i + 1 < h; ++i) {
      const BYTE* above = black.bits + static_cast<std::ptrdiff_t>(i - 1) * black.delta;
      BYTE* row = black.bits + static_cast<std::ptrdiff_t>(i) * black.delta;
      const BYTE* below = row + black.delta;
      for (int b = 0; b < rowBytes; ++b) row[b] |= static_cast<BYTE>(~row[b] & ~above[b] & below[b]);
    }
    return;
  }
  std::vector<BYTE> original(static_cast<std::size_t>(rowBytes));
  for (int i = 0; i < h; ++i) {
    BYTE* row = black.bits + static_cast<std::ptrdiff_t>(i) * black.delta;
    original.assign(row, row + rowBytes);
    for (int j = 1; j + 1 < w; ++j)
      if (!IsBlack(original.data(), j + 1) && IsBlack(original.data(), j) && IsBlack(original.data(), j - 1))
        MakeWhite(row, j);
  }
}

}  // namespace render
