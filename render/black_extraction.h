// Moves every pure black dot of the colour picture to the black panel.
#pragma once

#include "render/side_context.h"

namespace render {

// Each black dot takes the colour of the last non-black dot to its left (white at a row's start) in
// the colour picture and is cleared in the black surface; black already there stays.
void ExtractBlack(const Canvas& canvas);

}  // namespace render
