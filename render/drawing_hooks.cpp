// The hooked drawing calls. Each draws through the engine on the card's colour surface while a page
// is started; the black panel rules decide here, in one place per hook, when the black surface joins.
#include <cstring>

#include "render/driver_functions.h"
#include "render/platform_seams.h"

namespace render {
namespace {

// Drawing outside a started page is refused.
CardPdev* DrawingPdev(SURFOBJ* pso) {
  CardPdev* pdev = PdevOf(pso);
  if (!pdev || !pdev->docStarted || !pdev->pageStarted) return nullptr;
  return pdev;
}

}  // namespace

BOOL APIENTRY DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                            POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix) {
  if (!DrawingPdev(pso)) return FALSE;
  return EngStrokePath(pso, ppo, pco, pxo, pbo, pptlBrushOrg, plineattrs, mix);
}

BOOL APIENTRY DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                          FLONG flOptions) {
  if (!DrawingPdev(pso)) return FALSE;
  return EngFillPath(pso, ppo, pco, pbo, pptlBrushOrg, mix, flOptions);
}

BOOL APIENTRY DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                                   LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill,
                                   FLONG flOptions) {
  if (!DrawingPdev(pso)) return FALSE;
  return EngStrokeAndFillPath(pso, ppo, pco, pxo, pboStroke, plineattrs, pboFill, pptlBrushOrg, mixFill, flOptions);
}

BOOL APIENTRY DrvLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2,
                        RECTL* prclBounds, MIX mix) {
  if (!DrawingPdev(pso)) return FALSE;
  return EngLineTo(pso, pco, pbo, x1, y1, x2, y2, prclBounds, mix);
}

BOOL APIENTRY DrvPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) {
  if (!DrawingPdev(pso)) return FALSE;
  return EngPaint(pso, pco, pbo, pptlBrushOrg, mix);
}

BOOL APIENTRY DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                        RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                        ROP4 rop4) {
  if (!DrawingPdev(psoTrg)) return FALSE;
  return EngBitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
}

BOOL APIENTRY DrvCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                          POINTL* pptlSrc) {
  if (!DrawingPdev(psoDest)) return FALSE;
  return EngCopyBits(psoDest, psoSrc, pco, pxlo, prclDest, pptlSrc);
}

BOOL APIENTRY DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                            COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                            POINTL* pptlMask, ULONG iMode) {
  if (!DrawingPdev(psoDest)) return FALSE;
  return EngStretchBlt(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode);
}

BOOL APIENTRY DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                         RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  // Text capture of magnetic data and printer commands comes first here, before the page check.
  if (!DrawingPdev(pso)) return FALSE;
  return EngTextOut(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
}

ULONG APIENTRY DrvEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG, PVOID) {
  CardPdev* pdev = DrawingPdev(pso);
  if (!pdev) return 0;
  if (iEsc == QUERYESCSUPPORT) {
    if (!pvIn || cjIn < sizeof(WORD)) return 0;
    WORD escape = 0;
    std::memcpy(&escape, pvIn, sizeof escape);
    return escape == PASSTHROUGH ? 1 : 0;
  }
  if (iEsc == PASSTHROUGH) {
    // The leading count word is skipped, not trusted: cjIn says how much there is.
    if (!pvIn || cjIn < sizeof(WORD)) return 0;
    DWORD written = 0;
    PrinterWriteFn write = Seams().writePrinter;
    if (!write) return 0;
    return static_cast<ULONG>(write(pdev->hPrinter, static_cast<BYTE*>(pvIn) + 2, cjIn - 2, &written));
  }
  return 0;
}

}  // namespace render
