// The lines of a landscape panel: neighbouring surface columns, gathered in one walk down the rows, so
// every row of the surface is touched once per group of lines instead of once per line.
#pragma once

#include <cstddef>

#include "render/image_encoders.h"
#include "win/types.h"

namespace render {

inline constexpr int kColumnGroup = 32;

// Line j of the group is the column whose first dot is at first + j x kNext bytes, its dot d at d x step
// bytes further on; value gives a dot's value.
template <int kNext, class Value>
void GatherColumns(const BYTE* first, std::ptrdiff_t step, Value value, BYTE (*lines)[kLineDots]) {
  for (int d = 0; d < kLineDots; ++d) {
    const BYTE* dot = first + d * step;
    for (int j = 0; j < kColumnGroup; ++j) lines[j][d] = value(dot + j * kNext);
  }
}

#if defined(__SSE2__)
inline constexpr bool kVectorColumns = true;
#else
inline constexpr bool kVectorColumns = false;
#endif

// GatherColumns of the dye value of one channel (0 blue for yellow, 1 green for magenta, 2 red for
// cyan), next being 3 or -3. The vector form (SSE2) turns 32 columns by 16 rows at a time; both forms
// give the same lines, and the tests compare them.
void GatherDyeColumns(const BYTE* first, std::ptrdiff_t step, int next, int channel, BYTE (*lines)[kLineDots],
                      bool vector = kVectorColumns);

}  // namespace render
