// The row walk of the error diffusion: each dot decided from its stretched value and the errors that reach
// it, the bits packed into the black surface.
#pragma once

#include <array>

#include "render/mono_conversion.h"

namespace render {

// Per first-pass value c: its stretched value s, and how the dot is decided. A dot goes white when
// its v reaches 128, always for a clear white (above 248), and never for a clear black (below 7) or
// an edge toward a much lighter right neighbour (its first-pass value above s + 64). As one
// comparison: white when v >= atLeast + 128 x (neighbour > edge).
struct Decision {
  int s;
  int atLeast;
  int edge;
  int unused;  // sixteen bytes, an easy index
};
static_assert(sizeof(Decision) == 16);
using Decisions = std::array<Decision, 256>;

// Diffuses the first-pass values, black.height rows of black.width bytes one after the other, into every
// bit of the black surface. The vector form (SSE2) walks eight rows at once, each a few dots behind the
// one above; both forms give the same bits, and the tests compare them. Without SSE2 the vector form is
// the portable one.
void DiffuseRows(const BYTE* grey, const MonoSide& black, const Decisions& decide, bool vector);

}  // namespace render
