// The overlay varnish of a side: definition, areas, the command slots around them, print command.
#pragma once

#include <string>

#include "common/card_settings.h"
#include "render/side_context.h"

namespace render {

// Writes the front or back overlay of the current card.
void OutputOverlay(SideContext& side, bool frontOverlay);

}  // namespace render
