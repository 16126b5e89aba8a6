// The colour set, the dye black panel and the black panel of a side, encoded and written.
#pragma once

#include "render/side_context.h"

namespace render {

void OutputColorSet(SideContext& side);
void OutputDyeBlack(SideContext& side);
// True when a black image was sent; false when the black panel was all white.
bool OutputBlack(SideContext& side);

}  // namespace render
