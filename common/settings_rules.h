// Consistency rules that every writer of a settings record applies.
#pragma once

#include <string_view>

#include "card_settings.h"

namespace card {

// What a rule may look at besides the record itself.
struct RuleContext {
  std::string_view model;  // the printer's model string; not read while manualRibbon is nonzero
};

// One rule each, in the order they are applied.
void NormalizeRotation(CardSettings& s);                                    // rule 1
void LimitSidesToModel(CardSettings& s, const RuleContext& context);       // rule 2
void LimitPanelPlan(CardSettings& s);                                       // rule 3
void LimitFixedPositionModel(CardSettings& s, const RuleContext& context);  // rule 4
void LimitPrintingMode(CardSettings& s);                                    // rule 5
void DeriveManualRibbonType(CardSettings& s);                               // rule 6
void LimitCopies(PublicDevmode& dm);                                             // rule 7

// All of them, in an order where no later rule undoes an earlier one.
void ApplyConsistencyRules(CardDevmode& record, const RuleContext& context);

}  // namespace card
