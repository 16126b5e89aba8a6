// The hooked drawing calls. Each draws through the engine on the card's colour surface while a page
// is started; the black panel rules decide here, in one place per hook, when the black surface joins.
#include <cstring>

#include "render/black_target.h"
#include "render/black_tracking.h"
#include "render/driver_functions.h"
#include "render/platform_seams.h"
#include "render/text_capture.h"

namespace render {
namespace {

// Drawing outside a started page is refused.
CardPdev* DrawingPdev(SURFOBJ* pso) {
  CardPdev* pdev = PdevOf(pso);
  if (!pdev || !pdev->docStarted || !pdev->pageStarted) return nullptr;
  return pdev;
}

// The call's area painted white on the black surface.
BOOL PaintBlackWhite(const CardPdev& pdev, CLIPOBJ* pco, const RECTL* destination) {
  // area, white and origin stay alive until DrawOnBlack returns, because the callback uses them by
  // reference.
  WhiteArea area;
  WhiteAreaOf(pco, destination, &area);
  BRUSHOBJ white = WhiteBrush();
  POINTL origin{0, 0};
  return DrawOnBlack(pdev, [&](SURFOBJ* black) { return EngPaint(black, area.clip, &white, &origin, 0x0D0D); });
}

}  // namespace

// The stroke lands on one surface only. PathRoute weighs the brush against the record's black
// rules; on kBlack the whole stroke goes to the black surface and the colour surface stays as it
// was. Filled paths and lines are routed in the same way.
BOOL APIENTRY DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                            POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix) {
  CardPdev* pdev = DrawingPdev(pso);
  if (!pdev) return FALSE;
  if (PathRoute(BlackRulesOf(*pdev), pbo) == BlackRoute::kBlack)
    return DrawOnBlack(*pdev,
                       [&](SURFOBJ* b) { return EngStrokePath(b, ppo, pco, pxo, pbo, pptlBrushOrg, plineattrs, mix); });
  return EngStrokePath(pso, ppo, pco, pxo, pbo, pptlBrushOrg, plineattrs, mix);
}

BOOL APIENTRY DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                          FLONG flOptions) {
  CardPdev* pdev = DrawingPdev(pso);
  if (!pdev) return FALSE;
  if (PathRoute(BlackRulesOf(*pdev), pbo) == BlackRoute::kBlack)
    return DrawOnBlack(*pdev, [&](SURFOBJ* b) { return EngFillPath(b, ppo, pco, pbo, pptlBrushOrg, mix, flOptions); });
  // Apart from the surface, both branches pass the same arguments: the two surfaces are created
  // equal in size, so clip, path and brush origin fit either.
  return EngFillPath(pso, ppo, pco, pbo, pptlBrushOrg, mix, flOptions);
}

// Outline and fill are one engine call, so they cannot land on different surfaces. The fill brush
// is passed on but has no say in the route.
BOOL APIENTRY DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                                   LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill,
                                   FLONG flOptions) {
  CardPdev* pdev = DrawingPdev(pso);
  if (!pdev) return FALSE;
  // The pen decides; a coloured fill then goes with it.
  if (PathRoute(BlackRulesOf(*pdev), pboStroke) == BlackRoute::kBlack)
    return DrawOnBlack(*pdev, [&](SURFOBJ* b) {
      return EngStrokeAndFillPath(b, ppo, pco, pxo, pboStroke, plineattrs, pboFill, pptlBrushOrg, mixFill, flOptions);
    });
  return EngStrokeAndFillPath(pso, ppo, pco, pxo, pboStroke, plineattrs, pboFill, pptlBrushOrg, mixFill, flOptions);
}

BOOL APIENTRY DrvLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2,
                        RECTL* prclBounds, MIX mix) {
  CardPdev* pdev = DrawingPdev(pso);
  if (!pdev) return FALSE;
  // The line's end points do not enter into the choice; the brush and the rules settle it.
  if (PathRoute(BlackRulesOf(*pdev), pbo) == BlackRoute::kBlack)
    return DrawOnBlack(*pdev, [&](SURFOBJ* b) { return EngLineTo(b, pco, pbo, x1, y1, x2, y2, prclBounds, mix); });
  return EngLineTo(pso, pco, pbo, x1, y1, x2, y2, prclBounds, mix);
}

BOOL APIENTRY DrvPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) {
  CardPdev* pdev = DrawingPdev(pso);
  if (!pdev) return FALSE;
  const BlackRoute route = PaintRoute(BlackRulesOf(*pdev), pbo);
  // Two outcomes share this branch: kBlack stops after the black surface and returns its result,
  // while a remaining route paints black first and then falls through to the colour surface, whose
  // result is returned.
  if (route != BlackRoute::kColor) {
    const BOOL black = DrawOnBlack(*pdev, [&](SURFOBJ* b) { return EngPaint(b, pco, pbo, pptlBrushOrg, mix); });
    if (route == BlackRoute::kBlack) return black;
  }
  return EngPaint(pso, pco, pbo, pptlBrushOrg, mix);
}

BOOL APIENTRY DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                        RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                        ROP4 rop4) {
  CardPdev* pdev = DrawingPdev(psoTrg);
  if (!pdev) return FALSE;
  // The source counts here as well as the brush, since a blit may take its dots from either.
  const BlackRoute route = BitBltRoute(BlackRulesOf(*pdev), pbo, psoSrc);
  if (route == BlackRoute::kBlack)
    return DrawOnBlack(*pdev, [&](SURFOBJ* b) {
      return EngBitBlt(b, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
    });
  const BOOL color = EngBitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
  // Any other route is complete once the colour blit is done.
  if (route != BlackRoute::kColorThenWhiteBlack) return color;
  BRUSHOBJ white = WhiteBrush();
  return DrawOnBlack(*pdev, [&](SURFOBJ* b) {
    // Repeats the blit with the same source, mask and areas, but with a white brush and an
    // operation derived from the caller's, so the black panel gives way where colour was drawn.
    return EngBitBlt(b, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, &white, pptlBrush, WhiteBlitRop(rop4));
  });
}

BOOL APIENTRY DrvCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                          POINTL* pptlSrc) {
  CardPdev* pdev = DrawingPdev(psoDest);
  if (!pdev) return FALSE;
  if (CopyBitsRoute(BlackRulesOf(*pdev), psoSrc) == BlackRoute::kBlack) {
    // The one-bit picture goes to the black panel dot for dot: the source is as large as the destination,
    // so a copy of part of a picture is not squeezed into it.
    const LONG x = pptlSrc ? pptlSrc->x : 0;
    const LONG y = pptlSrc ? pptlSrc->y : 0;
    // From source point (10, 5) to a destination spanning 100 to 300 across and 50 to 90 down, the
    // rectangle is (10, 5) to (210, 45): 200 by 40 dots on both sides, so nothing is scaled.
    RECTL source{x, y, x + (prclDest->right - prclDest->left), y + (prclDest->bottom - prclDest->top)};
    return DrawOnBlack(*pdev, [&](SURFOBJ* b) {
      return EngStretchBlt(b, psoSrc, nullptr, pco, pxlo, nullptr, nullptr, prclDest, &source, nullptr, COLORONCOLOR);
    });
  }
  // Every route but kBlack clears the black panel under the picture, or older black would print
  // over it. The copy that follows decides the result of the call.
  PaintBlackWhite(*pdev, pco, prclDest);
  return EngCopyBits(psoDest, psoSrc, pco, pxlo, prclDest, pptlSrc);
}

BOOL APIENTRY DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                            COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                            POINTL* pptlMask, ULONG iMode) {
  CardPdev* pdev = DrawingPdev(psoDest);
  if (!pdev) return FALSE;
  const BlackRoute route = StretchBltRoute(BlackRulesOf(*pdev), psoSrc);
  if (route == BlackRoute::kBlack)
    return DrawOnBlack(*pdev, [&](SURFOBJ* b) {
      // COLORONCOLOR replaces the caller's mode here, so a request for halftoning does not dither
      // the black panel.
      return EngStretchBlt(b, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, COLORONCOLOR);
    });
  const BOOL color =
      EngStretchBlt(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode);
  if (route != BlackRoute::kColorThenWhitePaint) return color;
  // White goes over the whole area as a plain fill instead of a second stretch, so what the
  // picture shows plays no part in what is cleared.
  return PaintBlackWhite(*pdev, pco, prclDest);
}

BOOL APIENTRY DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                         RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  // Text capture of magnetic data and printer commands comes first here, before the page check.
  if (CardPdev* any = PdevOf(pso); any && pstro) {
    // With this flag the string holds glyph indexes instead of characters, and the font's glyph
    // set is needed to get back to the text. Otherwise null is passed and no lookup is made.
    const FD_GLYPHSET* glyphs = (pstro->flAccel & SO_GLYPHINDEX_TEXTOUT) && pfo ? FONTOBJ_pfdg(pfo) : nullptr;
    // Captured text is reported as drawn but leaves no dots on either surface, so data meant for
    // the stripe or the printer does not show on the card.
    if (CaptureText(*any, RunCharacters(*pstro, glyphs))) return TRUE;
  }
  CardPdev* pdev = DrawingPdev(pso);
  if (!pdev) return FALSE;
  const BlackRoute route = TextRoute(BlackRulesOf(*pdev), pboFore);
  if (route == BlackRoute::kBlack)
    return DrawOnBlack(*pdev, [&](SURFOBJ* b) {
      return EngTextOut(b, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
    });
  const BOOL color = EngTextOut(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
  if (route != BlackRoute::kColorThenWhiteBlack) return color;
  // Coloured text removes the black panel under its glyphs.
  BRUSHOBJ white = WhiteBrush();
  return DrawOnBlack(*pdev, [&](SURFOBJ* b) {
    // Only the foreground brush is exchanged; string, font, clip and origin stay the same, so the
    // white glyphs cover exactly the dots of the coloured ones.
    return EngTextOut(b, pstro, pfo, pco, prclExtra, prclOpaque, &white, pboOpaque, pptlOrg, mix);
  });
}

// Serves two escapes while a page is started: the question whether an escape is supported, and raw
// data for the printer. For anything else it returns 0, which means not supported.
ULONG APIENTRY DrvEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG, PVOID) {
  CardPdev* pdev = DrawingPdev(pso);
  if (!pdev) return 0;
  if (iEsc == QUERYESCSUPPORT) {
    if (!pvIn || cjIn < sizeof(WORD)) return 0;
    WORD escape = 0;
    // Copied bytewise, as the caller's buffer need not be aligned for a WORD.
    std::memcpy(&escape, pvIn, sizeof escape);
    return escape == PASSTHROUGH ? 1 : 0;
  }
  if (iEsc == PASSTHROUGH) {
    // The leading count word is skipped, not trusted: cjIn says how much there is.
    if (!pvIn || cjIn < sizeof(WORD)) return 0;
    DWORD written = 0;
    PrinterWriteFn write = Seams().writePrinter;
    if (!write) return 0;
    // With cjIn at 12, the ten bytes from offset 2 are sent; the check above keeps cjIn at 2 or
    // more, so the unsigned subtraction cannot wrap. The data goes straight to the printer and not
    // through WriteRecorded.
    return static_cast<ULONG>(write(pdev->hPrinter, static_cast<BYTE*>(pvIn) + 2, cjIn - 2, &written));
  }
  return 0;
}

}  // namespace render
