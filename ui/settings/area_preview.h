// The small card picture of the varnish area dialogs: card dots (1024 x 640, landscape, origin top left)
// mapped onto a preview rectangle, the check of one typed coordinate, and the drawing itself.
#pragma once

#include "win/types.h"

namespace cardprops {

inline constexpr LONG kCardWidth = 1024;
inline constexpr LONG kCardHeight = 640;

enum AreaSide : int { kAreaLeft = 0, kAreaTop, kAreaRight, kAreaBottom };

// The coordinates of an area record, in the order of AreaSide.
struct CardArea {
  DWORD side[4];
};

// Whether v may become the given coordinate with the other three as stored: a rectangle that stays inside
// the card (1024 across inclusive, 639 down inclusive) and does not cross its opposite side.
bool CoordinateValid(AreaSide which, DWORD v, const CardArea& area);

// What a type of area shows: the whole card in one colour, or with a rectangle in the other, or a bitmap.
enum class AreaLook : BYTE {
  Black,
  White,
  SelectedBlack,  // white card, the record's rectangle black
  SelectedWhite,  // black card, the record's rectangle white
  Bitmap,
  SmartCardIso,   // black card, the fixed contact area white
  SmartCardAfnor,
  MagneticStripe,
  Unknown,        // a type the record should not hold: nothing drawn
};

// The pixels a card rectangle covers in the preview (right and bottom exclusive): mapped corner to mapped
// corner plus one pixel; turned by 180 degrees with `rotate`. Clipped to the preview.
RECT MapCardRect(const RECT& preview, const CardArea& card, bool rotate);
// The fixed rectangle of the smart-card and stripe looks.
bool FixedArea(AreaLook look, bool rotate, CardArea* area);

// The largest rectangle of the card's shape inside a group box, below its caption.
RECT PreviewRectInGroup(const RECT& group);

struct AreaDrawing {
  AreaLook look;
  bool rotate;
  CardArea area;
  const WCHAR* bitmapPath;  // for AreaLook::Bitmap
};
// Draws the preview into the device context.
void DrawAreaPreview(HDC hdc, const RECT& preview, const AreaDrawing& drawing);

}  // namespace cardprops
