#include "ui/settings/enable_rules.h"

namespace cardprops {
namespace {

bool OneSide(const card::CardSettings& s) { return s.printBothSides == 0; }
bool Plan(const card::CardSettings& s, int plan) { return s.printBothSides != 0 && s.panelPlan == plan; }
bool PlanAtLeast(const card::CardSettings& s, int plan) { return s.printBothSides != 0 && s.panelPlan >= plan; }
bool ClearVarnishLike(const card::CardSettings& s) {
  return s.ribbonType == card::kRibbonKdO || s.ribbonType == card::kRibbonKrO ||
         s.ribbonType == card::kRibbonClearVarnish ||
         (s.ribbonType == card::kRibbonMono && s.monoRibbonKind == card::kMonoClearVarnish);
}

}  // namespace

bool FrontOverlayAllowed(const card::CardSettings& s) {
  if (s.printingMode == card::kEncodeOnly) return false;
  switch (s.ribbonType) {
    case card::kRibbonYMCKO:
    case card::kRibbonYMCKUv: return OneSide(s) || Plan(s, 0) || Plan(s, 1) || PlanAtLeast(s, 3);
    case card::kRibbonYMCKOK: return OneSide(s) || Plan(s, 0) || Plan(s, 2);
    default: return ClearVarnishLike(s);
  }
}

bool BackOverlayAllowed(const card::CardSettings& s) {
  if (s.printingMode == card::kEncodeOnly) return false;
  switch (s.ribbonType) {
    case card::kRibbonYMCKO:
    case card::kRibbonYMCKUv: return PlanAtLeast(s, 1);
    case card::kRibbonYMCKOK: return Plan(s, 1) || Plan(s, 2);
    default: return ClearVarnishLike(s) && !OneSide(s);
  }
}

bool BlackPanelAllowed(const card::CardSettings& s) {
  switch (s.ribbonType) {
    case card::kRibbonYMCKK:
    case card::kRibbonYMCUvK: return true;
    case card::kRibbonYMCKO:
    case card::kRibbonYMCKUv: return OneSide(s) || Plan(s, 1);
    case card::kRibbonYMCK: return OneSide(s) || !Plan(s, 0);
    case card::kRibbonYMCKOK: return OneSide(s) || !Plan(s, 1);
    default: return false;
  }
}

bool MonoConversionAllowed(const card::CardSettings& s) {
  switch (s.ribbonType) {
    case card::kRibbonKResin:
    case card::kRibbonKrO: return true;
    case card::kRibbonYMCKO:
    case card::kRibbonYMCKUv: return Plan(s, 0) || Plan(s, 2);
    case card::kRibbonYMCK:
    case card::kRibbonYMCKK:
    case card::kRibbonYMCUvK: return Plan(s, 0);
    case card::kRibbonYMCKOK: return Plan(s, 0) || Plan(s, 1) || Plan(s, 3);
    case card::kRibbonMono: return s.monoRibbonKind == card::kMonoKResin;
    default: return false;
  }
}

bool HologramVarnishAllowed(const card::CardSettings& s) {
  return s.ribbonType == card::kRibbonHologram ||
         (s.ribbonType == card::kRibbonMono && s.monoRibbonKind == card::kMonoHologram);
}

}  // namespace cardprops
