// Magnetic track data and printer commands written as document text: recognised in each text run
// before it is drawn, stored for the side instead of being printed.
#pragma once

#include <string>

#include "render/card_pdev.h"
#include "win/ddi.h"
#include "common/wide_string.h"

namespace render {

// The characters of a run. Glyph handles are turned back into characters through the first run of
// the font's glyph set (0 for a glyph it does not list); every glyph of the run is mapped.
card::WideString RunCharacters(const STROBJ& text, const FD_GLYPHSET* glyphs);

// True when the run was taken as a slot command or as track data (it is then not drawn).
bool CaptureText(CardPdev& pdev, card::WideStringView run);

}  // namespace render
