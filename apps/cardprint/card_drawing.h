// Drawing a prepared card side through the application GDI calls, as a Windows application would.
#pragma once

#include <string>

#include "card_preparation.h"
#include "win/gdi.h"

namespace cardprint {

// Draws every element of the side on the page started on dc (between StartPage and EndPage).
// Returns false with a reason when a GDI call fails.
bool DrawSide(HDC dc, const PreparedSide& side, std::string* error);

}  // namespace cardprint
