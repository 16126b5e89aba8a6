#include "render/black_tracking.h"

#include <algorithm>

#include "render/panel_plan.h"

namespace render {

using namespace card;

namespace {

inline constexpr ULONG kSolidBlack = 0x000000;
inline constexpr ULONG kSolidWhite = 0xFFFFFF;

// Rop3 codes that read the source: their low nibble differs from the high nibble shifted.
bool RopReadsSource(BYTE rop3) { return ((rop3 >> 2) & 0x33) != (rop3 & 0x33); }

}  // namespace

BlackRules BlackRulesOf(const CardPdev& p) {
  const CardSettings& s = p.settings;
  const bool twoSided = TwoSided(p);
  const bool front = IsFrontPage(twoSided, p.pageCount);
  BlackRules rules{};
  rules.redirects = RedirectsBlack(s.ribbonType, twoSided, s.panelPlan, front);
  rules.use = s.blackPanel != kBlackPanelNotUsed;
  rules.bitmaps = s.blackPanel == kBlackPanelExceptColorPicture && s.blackBitmap != 0;
  return rules;
}

namespace {

bool IsSolidBlack(const BRUSHOBJ* brush) { return brush && brush->iSolidColor == kSolidBlack; }
bool IsSolidWhite(const BRUSHOBJ* brush) { return brush && brush->iSolidColor == kSolidWhite; }
bool IsOneBitSource(const SURFOBJ* source) { return source && source->iBitmapFormat == BMF_1BPP; }

}  // namespace

BlackRoute PathRoute(const BlackRules& r, const BRUSHOBJ* brush) {
  return r.redirects && r.use && IsSolidBlack(brush) ? BlackRoute::kBlack : BlackRoute::kColor;
}

BlackRoute PaintRoute(const BlackRules& r, const BRUSHOBJ* brush) {
  // White paint clears the black panel under it even when the panel takes no drawing.
  if (r.redirects && IsSolidWhite(brush)) return BlackRoute::kBlackThenColor;
  if (r.redirects && r.use && IsSolidBlack(brush)) return BlackRoute::kBlack;
  return BlackRoute::kColor;
}

BlackRoute BitBltRoute(const BlackRules& r, const BRUSHOBJ* brush, const SURFOBJ* source) {
  const bool pictures = r.redirects && r.bitmaps;
  if (pictures && IsSolidBlack(brush)) return BlackRoute::kBlack;
  if (pictures && !IsOneBitSource(source)) return BlackRoute::kColorThenWhiteBlack;
  return BlackRoute::kColor;
}

BlackRoute CopyBitsRoute(const BlackRules& r, const SURFOBJ* source) {
  if (r.redirects && r.bitmaps && IsOneBitSource(source)) return BlackRoute::kBlack;
  // Painting white where a picture lands is harmless on sides whose black panel is converted.
  return BlackRoute::kWhitePaintThenColor;
}

BlackRoute StretchBltRoute(const BlackRules& r, const SURFOBJ* source) {
  if (r.redirects && r.bitmaps && IsOneBitSource(source)) return BlackRoute::kBlack;
  if (r.redirects && r.use) return BlackRoute::kColorThenWhitePaint;
  return BlackRoute::kColor;
}

BlackRoute TextRoute(const BlackRules& r, const BRUSHOBJ* foreground) {
  if (r.redirects && r.use && IsSolidBlack(foreground)) return BlackRoute::kBlack;
  if (r.redirects && r.use) return BlackRoute::kColorThenWhiteBlack;
  return BlackRoute::kColor;
}

ROP4 WhiteBlitRop(ROP4 rop4) {
  const BYTE fore = static_cast<BYTE>(rop4 & 0xFF);
  const BYTE back = static_cast<BYTE>((rop4 >> 8) & 0xFF);
  // A blit that copies a colour picture would put the picture's dark dots into the black panel;
  // it clears the area with the white brush instead.
  if (RopReadsSource(fore) || RopReadsSource(back)) return kPatCopyRop4;
  return rop4;
}

void WhiteAreaOf(CLIPOBJ* pco, const RECTL* destination, WhiteArea* area) {
  area->clip = pco;
  area->local = CLIPOBJ{};
  if (!destination) return;
  const RECTL dest{std::min(destination->left, destination->right), std::min(destination->top, destination->bottom),
                   std::max(destination->left, destination->right), std::max(destination->top, destination->bottom)};
  if (pco && pco->iDComplexity == DC_COMPLEX) return;
  RECTL box = dest;
  if (pco && pco->iDComplexity == DC_RECT) {
    box.left = std::max(box.left, pco->rclBounds.left);
    box.top = std::max(box.top, pco->rclBounds.top);
    box.right = std::min(box.right, pco->rclBounds.right);
    box.bottom = std::min(box.bottom, pco->rclBounds.bottom);
    if (box.right < box.left) box.right = box.left;
    if (box.bottom < box.top) box.bottom = box.top;
  }
  area->local.rclBounds = box;
  area->local.iDComplexity = DC_RECT;
  area->local.iFComplexity = FC_RECT;
  area->local.iMode = TC_RECTANGLES;
  area->clip = &area->local;
}

}  // namespace render
