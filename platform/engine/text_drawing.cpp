// Text runs on engine bitmaps: the opaque box, the glyphs and the extra rectangles (underline,
// strike-out), each in its own brush.
#include <cmath>

#include "platform/engine/draw_objects.h"
#include "platform/engine/fonts.h"
#include "platform/engine/pixels.h"
#include "platform/engine/punts.h"
#include "win/errors.h"
#include "win/last_error.h"

namespace engine {

BOOL TextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
             BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, MIX mix) {
  Target t;
  if (!TargetOf(pso, &t)) return FALSE;
  if (pstro == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Region clip = ClipRectangles(pco, t.size);
  const BYTE rop = Rop3OfRop2(mix & 0xFF);

  if (prclOpaque != nullptr && pboOpaque != nullptr) {
    Ink back;
    if (!InkOf(pboOpaque, nullptr, &back)) return FALSE;
    ApplyInk(t, IntersectRegion(clip, Normalized(*prclOpaque)), nullptr, back, 0xF0);
  }

  Ink fore;
  if (!InkOf(pboFore, nullptr, &fore)) return FALSE;
  if (pstro->cGlyphs > 0) {
    Font* font = FindFont(pfo);
    if (font == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // Glyphs may reach past the background box (italics, accents): allow an em around it.
    LONG reach = static_cast<LONG>(std::ceil(font->em));
    RECTL box = pstro->rclBkGround;
    for (ULONG i = 0; i < pstro->cGlyphs && pstro->pgp != nullptr; ++i) {
      const POINTL& p = pstro->pgp[i].ptl;
      box.left = std::min(box.left, p.x), box.right = std::max(box.right, p.x);
      box.top = std::min(box.top, p.y), box.bottom = std::max(box.bottom, p.y);
    }
    box = RECTL{box.left - reach, box.top - reach, box.right + reach, box.bottom + reach};
    Coverage coverage;
    if (!GlyphCoverage(font, *pstro, Intersect(BoundsOf(clip), box), &coverage)) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return FALSE;
    }
    ApplyInk(t, clip, &coverage, fore, rop);
  }

  // The extra rectangles end with an all-zero one.
  for (RECTL* r = prclExtra; r != nullptr && (r->left | r->top | r->right | r->bottom) != 0; ++r) {
    ApplyInk(t, IntersectRegion(clip, Normalized(*r)), nullptr, fore, rop);
  }
  return TRUE;
}

}  // namespace engine
