/*
 * Answers questions about ribbons by searching the catalogue's rows, and about models by looking
 * for known numbers inside the model string. It keeps no state, so a new catalogue row is found
 * without a change here. Unknown input gives a fallback rather than an error.
 */
#include "ribbon_tables.h"

#include "card_settings.h"
#include "model_numbers.h"
#include "ribbon_catalogue.h"

namespace card {

WORD RibbonTypeOfCode(WORD code) {
  // Without this test, 0 would match the unused code slots of the YMCKO row.
  if (code == 0) return kRibbonNone;  // 0 ends every row's list of codes
  for (const RibbonRow& row : RibbonCatalogue())
    for (WORD listed : row.codes)
      if (listed == code) return row.ribbonType;
  return kRibbonNone;
}

WORD RibbonTypeOfManual(WORD manualRibbon) {
  // Rows that cannot be chosen hold manualChoice 0, so a search for 0 would wrongly find the first
  // of them.
  if (manualRibbon == 0) return kRibbonKResin;
  for (const RibbonRow& row : RibbonCatalogue())
    if (row.manualChoice == manualRibbon) return row.ribbonType;
  return kRibbonKResin;
}

// Any kind would do here, since the monochrome rows share one name.
std::string_view RibbonTypeName(WORD ribbonType) { return RibbonRowOf(ribbonType, kMonoKResin).name; }

PanelPlanList PanelPlans(WORD ribbonType, WORD monoRibbonKind, bool twoSided) {
  const RibbonRow& row = RibbonRowOf(ribbonType, monoRibbonKind);
  if (!twoSided) return {1, {row.oneSided.text}};
  PanelPlanList list{row.twoSidedCount, {}};
  for (WORD plan = 0; plan < row.twoSidedCount; ++plan) list.texts[plan] = row.twoSided[plan].text;
  return list;
}

WORD PanelPlanCount(WORD ribbonType, bool twoSided) {
  // The kind of a monochrome ribbon never changes the number of plans.
  return PanelPlans(ribbonType, kMonoKResin, twoSided).count;
}

namespace {

bool Contains(std::string_view model, std::string_view number) { return model.find(number) != std::string_view::npos; }

}  // namespace

WORD ModelClassOf(std::string_view model) {
  // Tested first, so class 3 wins if a string holds both numbers.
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
