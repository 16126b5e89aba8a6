// The engine services drivers call. Thin: argument checks and the engine's plain functions.
#include "platform/engine/draw_objects.h"
#include "platform/engine/fonts.h"
#include "platform/engine/punts.h"
#include "platform/engine/surfaces.h"
#include "win/ddi.h"
#include "win/errors.h"
#include "win/last_error.h"

extern "C" {

PLATFORM_API HBITMAP APIENTRY EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits) {
  return engine::CreateBitmap(sizl, lWidth, iFormat, fl, pvBits);
}

PLATFORM_API BOOL APIENTRY EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks) {
  return engine::AssociateSurface(hsurf, hdev, flHooks);
}

PLATFORM_API BOOL APIENTRY EngDeleteSurface(HSURF hsurf) { return engine::DeleteSurface(hsurf); }

// A surface locked here is given back through EngUnlockSurface. Null means there is no surface to
// draw on and nothing to unlock.
PLATFORM_API SURFOBJ* APIENTRY EngLockSurface(HSURF hsurf) { return engine::LockSurface(hsurf); }

PLATFORM_API void APIENTRY EngUnlockSurface(SURFOBJ* pso) { engine::UnlockSurface(pso); }

// The palette is made from the mode and the colour list; the three channel masks are not passed
// on.
PLATFORM_API HPALETTE APIENTRY EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed,
                                                FLONG flGreen, FLONG flBlue) {
  return engine::CreatePalette(iMode, cColors, pulColors);
}

PLATFORM_API BOOL APIENTRY EngDeletePalette(HPALETTE hpal) { return engine::DeletePalette(hpal); }

// The transform is not passed on, so the path and the line attributes reach the engine as the
// driver gave them.
PLATFORM_API BOOL APIENTRY EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                                         POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix) {
  return engine::StrokePath(pso, ppo, pco, pbo, pptlBrushOrg, plineattrs, mix);
}

PLATFORM_API BOOL APIENTRY EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                                       MIX mix, FLONG flOptions) {
  return engine::FillPath(pso, ppo, pco, pbo, pptlBrushOrg, mix, flOptions);
}

PLATFORM_API BOOL APIENTRY EngStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                                                BRUSHOBJ* pboStroke, LINEATTRS* plineattrs, BRUSHOBJ* pboFill,
                                                POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions) {
  return engine::StrokeAndFillPath(pso, ppo, pco, pboStroke, plineattrs, pboFill, pptlBrushOrg, mixFill, flOptions);
}

// prclBounds is not passed on; the clip is what limits the line.
PLATFORM_API BOOL APIENTRY EngLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2,
                                     RECTL* prclBounds, MIX mix) {
  return engine::LineTo(pso, pco, pbo, x1, y1, x2, y2, mix);
}

PLATFORM_API BOOL APIENTRY EngPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) {
  return engine::Paint(pso, pco, pbo, pptlBrushOrg, mix);
}

PLATFORM_API BOOL APIENTRY EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                                     XLATEOBJ* pxlo, RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask,
                                     BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4) {
  return engine::BitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
}

// A plain copy is a BitBlt without mask or brush. In 0xCCCC both the foreground and the background
// half are 0xCC, source copy, so neither of the two is needed.
PLATFORM_API BOOL APIENTRY EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                       RECTL* prclDest, POINTL* pptlSrc) {
  return engine::BitBlt(psoDest, psoSrc, nullptr, pco, pxlo, prclDest, pptlSrc, nullptr, nullptr, nullptr, 0xCCCC);
}

// Only the surfaces, clip, translation and the two rectangles reach the engine. The mask, colour
// adjustment, halftone origin and stretch mode have no effect on the result.
PLATFORM_API BOOL APIENTRY EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                                         XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest,
                                         RECTL* prclSrc, POINTL* pptlMask, ULONG iMode) {
  return engine::StretchBlt(psoDest, psoSrc, pco, pxlo, prclDest, prclSrc);
}

// The brush origin is not passed on; the glyph positions come from the STROBJ itself.
PLATFORM_API BOOL APIENTRY EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                                      RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg,
                                      MIX mix) {
  return engine::TextOut(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, mix);
}

PLATFORM_API FD_GLYPHSET* APIENTRY FONTOBJ_pfdg(FONTOBJ* pfo) {
  engine::Font* font = engine::FindFont(pfo);
  if (font == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The set is built on the first request and kept in the font, so later calls return the same
  // memory. It belongs to the font and ends with it. The call takes FontLock, which is not
  // recursive, so the caller must not hold it.
  return engine::GlyphSetOf(font);
}

// The clip is handed out as rectangles in iDirection order, whatever bAll and iType say. The call
// also rewinds, so a driver can start over halfway.
PLATFORM_API ULONG APIENTRY CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL bAll, ULONG iType, ULONG iDirection,
                                               ULONG cLimit) {
  return engine::ClipEnumStart(pco, iDirection, cLimit);
}

// cj is the buffer size in bytes, not a number of rectangles. A buffer smaller than one ENUMRECTS
// fails with ERROR_INVALID_PARAMETER.
PLATFORM_API BOOL APIENTRY CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pv) { return engine::ClipEnum(pco, cj, pv); }

PLATFORM_API void APIENTRY PATHOBJ_vEnumStart(PATHOBJ* ppo) { engine::PathEnumStart(ppo); }

PLATFORM_API BOOL APIENTRY PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd) { return engine::PathEnum(ppo, ppd); }

// The bounds are in 28.4 fixed point, so 160 means dot 10. A path without points gives all zeros.
PLATFORM_API void APIENTRY PATHOBJ_vGetBounds(PATHOBJ* ppo, PRECTFX prectfx) { engine::PathBounds(ppo, prectfx); }

PLATFORM_API void APIENTRY STROBJ_vEnumStart(STROBJ* pstro) { engine::TextEnumStart(pstro); }

// A run comes whole in one batch and the result is FALSE even then, so drivers must go by the
// count in pc. A second call gives 0 glyphs until STROBJ_vEnumStart rewinds the run.
PLATFORM_API BOOL APIENTRY STROBJ_bEnum(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos) {
  return engine::TextEnum(pstro, pc, ppgpos);
}

// Without a colour table the value comes back unchanged, so a driver can call this for direct
// colours and for indexes alike.
PLATFORM_API ULONG APIENTRY XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor) { return engine::Translate(pxlo, iColor); }

}  // extern "C"
