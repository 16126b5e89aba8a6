#include "ribbon_tables.h"

#include "card_settings.h"
#include "model_numbers.h"

namespace card {

WORD RibbonTypeOfCode(WORD code) {
  switch (code) {
    case 1: return kRibbonMono;
    case 2: case 14: return kRibbonYMCKO;
    case 3: case 15: return kRibbonYMCK;
    case 4: return kRibbonYMCKK;
    case 5: return kRibbonYMCKOK;
    case 6: return kRibbonYMC;
    case 7: case 8: case 9: case 10: case 11: case 12: case 13: return kRibbonKResin;
    case 16: return kRibbonKdO;
    case 17: return kRibbonKrO;
    case 18: return kRibbonScratchOff;
    case 19: case 20: return kRibbonHologram;
    case 21: return kRibbonClearVarnish;
    case 22: case 25: return kRibbonYMCKUv;
    case 23: case 24: case 26: case 27: return kRibbonYMCUvK;
    case 28: return kRibbonKd;
    default: return kRibbonNone;
  }
}

WORD RibbonTypeOfManual(WORD manualRibbon) {
  static constexpr WORD kTypes[] = {kRibbonYMCKOK, kRibbonYMCKK, kRibbonYMCKO, kRibbonYMCUvK, kRibbonKResin,
                                    kRibbonYMCK,   kRibbonYMC,   kRibbonKdO,   kRibbonKrO,    kRibbonHologram};
  if (manualRibbon >= 1 && manualRibbon <= 10) return kTypes[manualRibbon - 1];
  return kRibbonKResin;
}

std::string_view RibbonTypeName(WORD ribbonType) {
  static constexpr std::string_view kNames[] = {
      "YMCKO", "Kresin", "KdO", "KrO", "Hologram", "YMC", "YMCK", "YMCKK",
      "YMCKOK", "Clear Varnish", "Scratch Off", "YMCKUv", "YMCUvK", "Kd", "Unknown Monochrome"};
  if (ribbonType < std::size(kNames)) return kNames[ribbonType];
  return "None";
}

namespace {

struct PlanRow {
  std::string_view oneSide;
  PanelPlanList bothSides;
};

PlanRow PlanRowOf(WORD ribbonType, WORD monoRibbonKind) {
  switch (ribbonType) {
    case kRibbonYMCKO:
      return {"Front YMCKO", {3, {"Front YMCO, Back K", "Front YMCKO, Back YMCKO", "Front YMC, Back KO"}}};
    case kRibbonKResin: return {"Front K", {1, {"Front and Back K"}}};
    case kRibbonKdO: return {"Front KdO", {1, {"Front KdO, Back KdO"}}};
    case kRibbonKrO: return {"Front KrO", {1, {"Front KrO, Back KrO"}}};
    case kRibbonHologram: return {"Front Hologram", {1, {"Front and Back Hologram"}}};
    case kRibbonYMC: return {"Front YMC", {1, {"Front YMC, Back YMC"}}};
    case kRibbonYMCK: return {"Front YMCK", {2, {"Front YMC, Back K", "Front YMCK, Back YMCK"}}};
    case kRibbonYMCKK: return {"Front YMCK", {2, {"Front YMCK, Back K", "Front YMCK, Back YMCK"}}};
    case kRibbonYMCKOK:
      return {"Front YMCKO",
              {4, {"Front YMCKO, Back K", "Front YMC, Back KO", "Front YMCKO, Back YMCKO", "Front YMCK, Back K"}}};
    case kRibbonClearVarnish: return {"Front Clear Varnish", {1, {"Front and Back Clear Varnish"}}};
    case kRibbonScratchOff: return {"Front Scratch Off", {1, {"Front and Back Scratch Off"}}};
    case kRibbonYMCKUv:
      return {"Print YMCKUv", {3, {"Front YMCUv, Back K", "Front YMCKUv, Back YMCKUv", "Front YMC, Back KUv"}}};
    case kRibbonYMCUvK: return {"Print YMCUvK", {2, {"Front YMCUv, Back K", "Front YMCUv, Back YMCUv"}}};
    case kRibbonKd: return {"Front Thermal", {1, {"Front and Back Thermal"}}};
    case kRibbonMono:
      switch (monoRibbonKind) {
        case kMonoScratchOff: return {"Front Scratch Off", {1, {"Front and Back Scratch Off"}}};
        case kMonoClearVarnish: return {"Front Clear Varnish", {1, {"Front and Back Clear Varnish"}}};
        case kMonoHologram: return {"Front Hologram", {1, {"Front and Back Hologram"}}};
        default: return {"Front K", {1, {"Front and Back K"}}};
      }
    default: return {"None", {1, {"None"}}};
  }
}

bool Contains(std::string_view model, std::string_view number) { return model.find(number) != std::string_view::npos; }

}  // namespace

PanelPlanList PanelPlans(WORD ribbonType, WORD monoRibbonKind, bool twoSided) {
  PlanRow row = PlanRowOf(ribbonType, monoRibbonKind);
  if (!twoSided) return {1, {row.oneSide}};
  return row.bothSides;
}

WORD PanelPlanCount(WORD ribbonType, bool twoSided) {
  // The kind of a monochrome ribbon never changes the number of plans.
  return PanelPlans(ribbonType, kMonoKResin, twoSided).count;
}

WORD ModelClassOf(std::string_view model) {
  if (Contains(model, kClass3ModelNumber)) return 3;
  if (Contains(model, kTwoSidedModelNumber)) return 5;
  return 0;
}

bool SupportsBothSides(std::string_view model) { return Contains(model, kTwoSidedModelNumber); }

bool IsFixedPositionModel(std::string_view model) { return Contains(model, kFixedPositionModelNumber); }

bool IsShortEncoderModel(std::string_view model) {
  for (std::string_view number : kShortEncoderModelNumbers)
    if (Contains(model, number)) return true;
  return false;
}

WORD EffectivePrintingMode(WORD encoderPresent, WORD printingMode) {
  return (printingMode == kPrintOnly || encoderPresent != 0) ? printingMode : WORD{kPrintOnly};
}

}  // namespace card
