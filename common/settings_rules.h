// Consistency rules that every writer of a settings record applies.
#pragma once

#include <string_view>

#include "card_settings.h"

namespace card {

// What a rule may look at besides the record itself.
struct RuleContext {
  std::string_view model;  // the printer's model string; not read while manualRibbon is nonzero
};

// One side has only "none" and "front": a rotation of the back becomes its one-sided equal.
void NormalizeRotation(CardSettings& s);
// Both sides only on a model that prints them; a manual ribbon leaves both sides allowed.
void LimitSidesToModel(CardSettings& s, const RuleContext& context);
// A plan past the ribbon's list for the side count becomes the first.
void LimitPanelPlan(CardSettings& s);
// A fixed-position model has no clear varnish or hologram kinds and one encoder position.
void LimitFixedPositionModel(CardSettings& s, const RuleContext& context);
// The first half of it, which the document sheet's ribbon item applies: the monochrome kinds alone.
void LimitMonoKindToModel(CardSettings& s, const RuleContext& context);
// The encode modes need an encoder, or a manual ribbon.
void LimitPrintingMode(CardSettings& s);
// A manual ribbon choice decides the ribbon type.
void DeriveManualRibbonType(CardSettings& s);
// At least one copy.
void LimitCopies(PublicDevmode& dm);

// All of them, in an order where no later rule undoes an earlier one.
void ApplyConsistencyRules(CardDevmode& record, const RuleContext& context);

}  // namespace card
