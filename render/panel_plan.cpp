/*
 * Answers questions about one card side: the black routing comes from the plan row for its ribbon,
 * while page side and rotation follow from the job settings alone.
 */
#include "render/panel_plan.h"

#include "common/ribbon_catalogue.h"

namespace render {

using namespace card;

namespace {

// The sides of a ribbon type route black alike whatever the monochrome kind.
const SideSequence& SideOf(WORD type, bool twoSided, WORD plan, bool front) {
  const PanelPlan& p = PanelPlanOf(RibbonRowOf(type, kMonoKResin), twoSided, plan);
  return front ? p.front : p.back;
}

}  // namespace

bool RedirectsBlack(WORD type, bool twoSided, WORD plan, bool front) {
  return SideOf(type, twoSided, plan, front).redirectsBlack;
}

bool WholeSideToBlack(WORD type, bool twoSided, WORD plan, bool front) {
  return SideOf(type, twoSided, plan, front).wholeSideToBlack;
}

bool IsFrontPage(bool twoSided, LONG pageCount) { return !twoSided || (pageCount % 2) == 1; }

bool IsRotatedSide(WORD rotate180, bool twoSided, bool front) {
  // A one-sided job turns on any nonzero setting; in a two-sided job 1 turns fronts, 2 backs and 3
  // both.
  if (!twoSided) return rotate180 != 0;
  return front ? (rotate180 == 1 || rotate180 == 3) : (rotate180 == 2 || rotate180 == 3);
}

}  // namespace render
