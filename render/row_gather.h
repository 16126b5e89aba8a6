// The lines of a portrait panel: each is one surface row, its dots three bytes apart, walked up the row
// or down it.
#pragma once

#include "render/image_encoders.h"
#include "win/types.h"

namespace render {

#if defined(__SSE2__)
inline constexpr bool kVectorRows = true;
#else
inline constexpr bool kVectorRows = false;
#endif

// Dot d of the line is the dye value of byte `channel` (0 blue for yellow, 1 green for magenta, 2 red for
// cyan) of the dot at first + d x step bytes, step being 3 or -3. The vector form (SSE2) takes 32 dots
// at a time; both forms give the same line, and the tests compare them.
void GatherDyeRow(const BYTE* first, int step, int channel, BYTE* line, bool vector = kVectorRows);

}  // namespace render
