#include "render/panel_plan.h"

namespace render {

using namespace card;

bool RedirectsBlack(WORD type, bool twoSided, WORD plan, bool front) {
  if (!twoSided) {
    switch (type) {
      case kRibbonYMCKO: case kRibbonYMCK: case kRibbonYMCKK: case kRibbonYMCKOK: case kRibbonYMCKUv:
      case kRibbonYMCUvK:
        return true;
      default:
        return false;
    }
  }
  switch (type) {
    case kRibbonYMCKO: case kRibbonYMCKUv: return plan == 1;
    case kRibbonYMCK: return plan != 0;
    case kRibbonYMCKK: case kRibbonYMCUvK: return plan == 1 || (plan == 0 && front);
    case kRibbonYMCKOK: return front ? plan != 1 : plan == 2;
    default: return false;
  }
}

bool WholeSideToBlack(WORD type, bool twoSided, WORD plan, bool front) {
  switch (type) {
    case kRibbonKResin: case kRibbonKrO: case kRibbonHologram: case kRibbonClearVarnish: case kRibbonScratchOff:
    case kRibbonMono:
      return true;
    default:
      break;
  }
  if (!twoSided || front) return false;
  switch (type) {
    case kRibbonYMCKO: case kRibbonYMCKUv: return plan == 0 || plan == 2;
    case kRibbonYMCK: case kRibbonYMCKK: case kRibbonYMCUvK: return plan == 0;
    case kRibbonYMCKOK: return plan != 2;
    default: return false;
  }
}

bool IsFrontPage(bool twoSided, LONG pageCount) { return !twoSided || (pageCount % 2) == 1; }

bool IsRotatedSide(WORD rotate180, bool twoSided, bool front) {
  if (!twoSided) return rotate180 != 0;
  return front ? (rotate180 == 1 || rotate180 == 3) : (rotate180 == 2 || rotate180 == 3);
}

}  // namespace render
