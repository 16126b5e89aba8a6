// The overlay varnish of a side: definition, areas, the command slots around them, print command.
#pragma once

#include <string>

#include "common/card_settings.h"
#include "render/side_context.h"

namespace render {

// The area commands of a record's type (nothing for full, none, bitmap and unknown types).
std::string OverlayAreaCommands(const card::OverlayArea& area);

// Writes the front or back overlay of the current card.
void OutputOverlay(SideContext& side, bool frontOverlay);

}  // namespace render
