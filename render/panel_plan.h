// Which side of a card a page is, and where its black comes from, per ribbon and panel plan.
#pragma once

#include "common/card_settings.h"
#include "win/types.h"

namespace render {

// Black drawing of the side goes to the black surface.
bool RedirectsBlack(WORD ribbonType, bool twoSided, WORD panelPlan, bool front);
// The whole side is converted to one bit per dot for the black panel.
bool WholeSideToBlack(WORD ribbonType, bool twoSided, WORD panelPlan, bool front);

// Pages counted from 1: in a two-sided job odd pages are fronts, even pages backs.
bool IsFrontPage(bool twoSided, LONG pageCount);
bool IsRotatedSide(WORD rotate180, bool twoSided, bool front);

}  // namespace render
