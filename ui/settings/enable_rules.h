// Which items of the document sheet a record allows.
#pragma once

#include "common/card_settings.h"

namespace cardprops {

bool FrontOverlayAllowed(const card::CardSettings& s);
bool BackOverlayAllowed(const card::CardSettings& s);
bool BlackPanelAllowed(const card::CardSettings& s);      // also Black Bitmap, with blackPanel 3
bool MonoConversionAllowed(const card::CardSettings& s);
bool HologramVarnishAllowed(const card::CardSettings& s);

}  // namespace cardprops
