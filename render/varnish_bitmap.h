// Bitmap-based overlay varnish: the user's one-bit picture scaled onto the card and sent as the
// varnish image.
#pragma once

#include <vector>

#include "common/card_settings.h"
#include "render/bmp_reader.h"
#include "render/card_pdev.h"

namespace render {

inline constexpr int kCardWidth = 1024;
inline constexpr int kCardHeight = 640;
inline constexpr int kCardRowBytes = kCardWidth / 8;

// The picture scaled to the landscape card by nearest neighbour, upright (row 0 on top), rows of 128
// bytes, set bit white. Where several dots of the picture merge into one the result is black if
// any of them is.
std::vector<BYTE> ScaleToCard(const OneBitPicture& picture);

// The varnish image of an overlay record: its header and image block, or nothing when the file
// cannot be read or is not a one-bit bitmap.
void OutputVarnishBitmap(CardPdev& pdev, const card::OverlayArea& area);

}  // namespace render
