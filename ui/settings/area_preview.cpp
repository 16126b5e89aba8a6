/*
 * Scales card coordinates to a preview rectangle and draws a varnish area there with GDI. The look
 * selects the way: a plain fill, the record's rectangle or a built-in one mapped to pixels, or a
 * stretched bitmap. The same unit checks an edited coordinate against the opposite side and fits
 * the preview into its group box. It keeps no state between calls; whatever it draws comes from
 * its arguments and the constant table.
 */
#include "ui/settings/area_preview.h"

#include <algorithm>
#include <cstdint>

#include "ui/settings/picture_files.h"
#include "win/gdi.h"

namespace cardprops {
namespace {

struct FixedLook {
  AreaLook look;
  CardArea area;
  DWORD rotatedRight;  // the stripe stops one dot short of the edge when turned
};

// Turning changes the right edge of the stripe alone, from 1024 to 1023; the two smart card areas
// repeat their normal value.
constexpr FixedLook kFixedLooks[] = {
    {AreaLook::SmartCardIso, {{85, 197, 279, 356}}, 279},
    {AreaLook::SmartCardAfnor, {{85, 97, 243, 257}}, 243},
    {AreaLook::MagneticStripe, {{0, 25, 1024, 196}}, 1023},
};

// The product is formed in 64 bits, so a large coordinate cannot overflow it. The division rounds
// down: in a preview 512 wide, 279 lands on 139.
LONG Across(const RECT& p, std::int64_t x) { return static_cast<LONG>(x * (p.right - p.left) / kCardWidth); }
LONG Down(const RECT& p, std::int64_t y) { return static_cast<LONG>(y * (p.bottom - p.top) / kCardHeight); }

void Fill(HDC hdc, const RECT& rect, int stockBrush) {
  // An empty or reversed rectangle draws nothing, which also covers areas that clamping has
  // reduced to nothing.
  if (rect.right > rect.left && rect.bottom > rect.top) {
    FillRect(hdc, &rect, static_cast<HBRUSH>(GetStockObject(stockBrush)));
  }
}

void DrawBitmap(HDC hdc, const RECT& p, bool rotate, const WCHAR* path) {
  OneBitPicture picture;
  // Without a readable picture the preview keeps what was there before.
  if (path == nullptr || path[0] == 0 || !ReadOneBitPicture(path, &picture)) return;
  const int w = p.right - p.left;
  const int h = p.bottom - p.top;
  // The default mode combines dropped lines with AND, which would darken a shrunken one-bit
  // picture; this mode just leaves them out.
  SetStretchBltMode(hdc, COLORONCOLOR);
  // Turned by 180 degrees: stretched from the bottom-right corner with negative extents.
  if (rotate) {
    StretchDIBits(hdc, p.right, p.bottom, -w, -h, 0, 0, picture.width, picture.height, picture.rows.data(),
                  picture.Info(), DIB_RGB_COLORS, SRCCOPY);
  } else {
    StretchDIBits(hdc, p.left, p.top, w, h, 0, 0, picture.width, picture.height, picture.rows.data(), picture.Info(),
                  DIB_RGB_COLORS, SRCCOPY);
  }
}

}  // namespace

// Left and right may equal the card width, while top and bottom must stay below the height.
// Opposite sides can never meet, so order matters: to move 100..200 to 300..400, right has to
// change first.
bool CoordinateValid(AreaSide which, DWORD v, const CardArea& a) {
  switch (which) {
    case kAreaLeft: return v <= static_cast<DWORD>(kCardWidth) && v < a.side[kAreaRight];
    case kAreaTop: return v < static_cast<DWORD>(kCardHeight) && v < a.side[kAreaBottom];
    case kAreaRight: return v <= static_cast<DWORD>(kCardWidth) && v > a.side[kAreaLeft];
    case kAreaBottom: return v < static_cast<DWORD>(kCardHeight) && v > a.side[kAreaTop];
  }
  return false;
}

RECT MapCardRect(const RECT& p, const CardArea& card, bool rotate) {
  const std::int64_t l = card.side[kAreaLeft], t = card.side[kAreaTop];
  const std::int64_t r = card.side[kAreaRight], b = card.side[kAreaBottom];
  RECT out{};
  if (rotate) {
    // Both axes are mirrored, so the card's right edge becomes the left one. In a preview 512 wide
    // starting at 0, 85..279 gives 42..140 upright and 373..471 turned. The added 1 keeps a thin
    // area visible, as FillRect leaves out the right and bottom edges.
    out = RECT{p.right - Across(p, r), p.bottom - Down(p, b), p.right - Across(p, l) + 1, p.bottom - Down(p, t) + 1};
  } else {
    out = RECT{p.left + Across(p, l), p.top + Down(p, t), p.left + Across(p, r) + 1, p.top + Down(p, b) + 1};
  }
  // A record with coordinates off the card draws inside the preview all the same.
  out.left = std::clamp(out.left, p.left, p.right);
  out.right = std::clamp(out.right, p.left, p.right);
  out.top = std::clamp(out.top, p.top, p.bottom);
  out.bottom = std::clamp(out.bottom, p.top, p.bottom);
  return out;
}

// For a look without a built-in rectangle the result is false and the area is not touched.
bool FixedArea(AreaLook look, bool rotate, CardArea* area) {
  for (const FixedLook& fixed : kFixedLooks) {
    if (fixed.look != look) continue;
    *area = fixed.area;
    if (rotate) area->side[kAreaRight] = fixed.rotatedRight;
    return true;
  }
  return false;
}

RECT PreviewRectInGroup(const RECT& group) {
  // Inside the frame and below its caption, the card's 16:10 shape, centred.
  RECT inner{group.left + 8, group.top + 16, group.right - 8, group.bottom - 8};
  // A group box smaller than its margins gives size 0 rather than a negative one.
  LONG w = std::max<LONG>(0, inner.right - inner.left);
  LONG h = std::max<LONG>(0, inner.bottom - inner.top);
  // Cross-multiplying compares the two shapes without rounding. For a 16:10 card, 320 by 160 is
  // too wide, so the height stays and the width becomes 256.
  if (w * kCardHeight > h * kCardWidth) {
    w = h * kCardWidth / kCardHeight;
  } else {
    h = w * kCardHeight / kCardWidth;
  }
  LONG x = inner.left + (inner.right - inner.left - w) / 2;
  LONG y = inner.top + (inner.bottom - inner.top - h) / 2;
  return RECT{x, y, x + w, y + h};
}

void DrawAreaPreview(HDC hdc, const RECT& p, const AreaDrawing& d) {
  CardArea fixed{};
  switch (d.look) {
    case AreaLook::Black: Fill(hdc, p, BLACK_BRUSH); break;
    case AreaLook::White: Fill(hdc, p, WHITE_BRUSH); break;
    case AreaLook::SelectedBlack:
      // The background goes first, since the area is painted over it in the opposite colour.
      Fill(hdc, p, WHITE_BRUSH);
      Fill(hdc, MapCardRect(p, d.area, d.rotate), BLACK_BRUSH);
      break;
    case AreaLook::SelectedWhite:
      Fill(hdc, p, BLACK_BRUSH);
      Fill(hdc, MapCardRect(p, d.area, d.rotate), WHITE_BRUSH);
      break;
    case AreaLook::Bitmap: DrawBitmap(hdc, p, d.rotate, d.bitmapPath); break;
    case AreaLook::SmartCardIso:
    case AreaLook::SmartCardAfnor:
    case AreaLook::MagneticStripe:
      Fill(hdc, p, BLACK_BRUSH);
      // The record's own rectangle plays no part in these looks.
      if (FixedArea(d.look, d.rotate, &fixed)) Fill(hdc, MapCardRect(p, fixed, d.rotate), WHITE_BRUSH);
      break;
    // A type without a known look leaves the preview unpainted.
    case AreaLook::Unknown: break;
  }
}

}  // namespace cardprops
