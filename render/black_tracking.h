// Where each drawing call goes while a page is drawn: the colour surface, the black surface, or
// both one after the other. The hooks ask here and only carry the answer out.
#pragma once

#include "render/card_pdev.h"
#include "win/ddi.h"

namespace render {

// The black panel rules of the current page.
struct BlackRules {
  bool redirects;  // black drawing of this side goes to the black surface
  bool use;        // blackPanel is not "Do Not Use"
  bool bitmaps;    // "Except in Color Picture" with one-bit pictures sent to the black panel
};
BlackRules BlackRulesOf(const CardPdev& pdev);

// What a hook draws, in order. Where two drawings are made the second one's result is returned.
enum class BlackRoute {
  kColor,                // the colour surface only
  kBlack,                // the black surface only, same arguments
  kColorThenWhiteBlack,  // colour, then the same drawing on black with the driver's white brush
  kColorThenWhitePaint,  // colour, then the call's area painted white on black
  kWhitePaintThenColor,  // the call's area painted white on black, then colour
  kBlackThenColor,       // the same drawing on black, then on colour (white paint)
};

BlackRoute PathRoute(const BlackRules& rules, const BRUSHOBJ* brush);  // stroke, fill, line; stroke brush decides
BlackRoute PaintRoute(const BlackRules& rules, const BRUSHOBJ* brush);
BlackRoute BitBltRoute(const BlackRules& rules, const BRUSHOBJ* brush, const SURFOBJ* source);
BlackRoute CopyBitsRoute(const BlackRules& rules, const SURFOBJ* source);
BlackRoute StretchBltRoute(const BlackRules& rules, const SURFOBJ* source);
BlackRoute TextRoute(const BlackRules& rules, const BRUSHOBJ* foreground);

// The raster operation of the repeated blit on the black surface.
inline constexpr ROP4 kPatCopyRop4 = 0xF0F0;
ROP4 WhiteBlitRop(ROP4 rop4);

// The white brush the driver makes: solid 0xFFFFFF, no realised brush, no colour type flags.
inline BRUSHOBJ WhiteBrush() { return BRUSHOBJ{0x00FFFFFFu, nullptr, 0}; }

// The area a white painting covers: the call's clip, or the destination rectangle where the clip
// is missing or trivial (a trivial clip would otherwise clear the whole black panel).
struct WhiteArea {
  CLIPOBJ* clip;  // the clip to paint through
  CLIPOBJ local;  // filled when the destination rectangle stands in
};
void WhiteAreaOf(CLIPOBJ* pco, const RECTL* destination, WhiteArea* area);

}  // namespace render
