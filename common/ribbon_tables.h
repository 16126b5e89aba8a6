// Ribbon, panel plan and model tables shared by the three libraries.
#pragma once

#include <array>
#include <string_view>

#include "common/ribbon_catalogue.h"
#include "win/types.h"

namespace card {

// The printer's ribbon code (taken as 16 bits) to a ribbonType.
WORD RibbonTypeOfCode(WORD code);
// manualRibbon 1..10 (list position + 1) to a ribbonType; anything else gives K resin.
WORD RibbonTypeOfManual(WORD manualRibbon);
// Number of panel plans the user may choose from; one side always has one plan.
WORD PanelPlanCount(WORD ribbonType, bool twoSided);

// Name of a ribbon type as messages show it ("YMCKO", "Kresin", ..., "None").
std::string_view RibbonTypeName(WORD ribbonType);

struct PanelPlanList {
  WORD count;
  std::array<std::string_view, kMaxTwoSidedPlans> texts;
};
// The plan texts for a ribbon, its monochrome kind and the number of sides.
PanelPlanList PanelPlans(WORD ribbonType, WORD monoRibbonKind, bool twoSided);

// Model class from the printer's model string: 3, 5 or 0.
WORD ModelClassOf(std::string_view model);
bool SupportsBothSides(std::string_view model);
bool IsFixedPositionModel(std::string_view model);
// Encoders of these models have no third track.
bool IsShortEncoderModel(std::string_view model);

// The encode modes fall back to plain printing without an encoder.
WORD EffectivePrintingMode(WORD encoderPresent, WORD printingMode);

}  // namespace card
