// Hologram test cards: the hologram varnish alone on blank cards, written as special print jobs by the
// user interface itself, as the hologram record of the settings says.
#pragma once

#include <string>
#include <vector>

#include "common/card_settings.h"
#include "win/types.h"
#include "common/wide_string.h"

namespace cardprops {

inline constexpr LONG kHologramImageWidth = 1024;  // columns of the card, sent as lines
inline constexpr LONG kHologramImageHeight = 640;
inline constexpr std::size_t kHologramRowBytes = kHologramImageWidth / 8;

// The bitmap as the platform draws it stretched over the card: 640 rows of 1024 dots, row 0 at the top,
// packed eight to a byte from the most significant bit, 1 where the picture is white.
using HologramImage = std::vector<BYTE>;

// The jobs' bytes, one string per job; the image is needed for the bitmap type only.
std::vector<std::string> HologramTestJobs(const card::CardSettings& s, const HologramImage* image);

// Prints the test cards on the named printer; an unreadable bitmap is told to the user and prints nothing.
void PrintHologramTest(HWND owner, const card::WideString& printer, const card::CardSettings& s);

}  // namespace cardprops
