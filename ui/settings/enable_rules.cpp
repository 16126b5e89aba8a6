/*
 * Answers, from the settings record alone, which sheet items apply. Each answer looks up the
 * ribbon's row; all but the hologram one go on to the panel plan for that row, the both-sides
 * setting and the chosen plan. Nothing is cached, so an answer follows the record at once.
 */
#include "ui/settings/enable_rules.h"

#include "common/ribbon_catalogue.h"

namespace cardprops {
namespace {

const card::RibbonRow& RowOf(const card::CardSettings& s) { return card::RibbonRowOf(s.ribbonType, s.monoRibbonKind); }

card::SheetFlags FlagsOf(const card::CardSettings& s) {
  return card::PanelPlanOf(RowOf(s), s.printBothSides != 0, s.panelPlan).sheet;
}

}  // namespace

bool FrontOverlayAllowed(const card::CardSettings& s) {
  return s.printingMode != card::kEncodeOnly && FlagsOf(s).frontOverlay;
}

bool BackOverlayAllowed(const card::CardSettings& s) {
  return s.printingMode != card::kEncodeOnly && FlagsOf(s).backOverlay;
}

bool BlackPanelAllowed(const card::CardSettings& s) { return FlagsOf(s).blackPanel; }

bool MonoConversionAllowed(const card::CardSettings& s) { return FlagsOf(s).monoConversion; }

bool HologramVarnishAllowed(const card::CardSettings& s) { return RowOf(s).hologramVarnish; }

}  // namespace cardprops
