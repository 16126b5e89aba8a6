// The magnetic stripe block of a side, from the tracks captured on its page.
#pragma once

#include <string>

#include "render/card_pdev.h"

namespace render {

// "\e&R\r", one line per captured track, "\e&E*\r", then the card move of the encode modes;
// empty when no track was captured.
std::string MagneticBlockText(const card::CardSettings& settings);
void MagneticBlock(CardPdev& pdev);
void ClearCapturedTracks(card::CardSettings& settings);

}  // namespace render
