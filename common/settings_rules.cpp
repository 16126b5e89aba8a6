/*
 * Repairs a settings record in place: each rule overwrites only the value that conflicts, and
 * nothing is reported to the caller. ApplyConsistencyRules chains them, and the early rules write
 * ribbonType and printBothSides, which later ones read.
 */
#include "settings_rules.h"

#include "ribbon_tables.h"

namespace card {

void NormalizeRotation(CardSettings& s) {
  if (s.printBothSides != 0) return;
  // Only the back's part is dropped: 3 keeps the front rotation as 1, and 2 becomes 0.
  if (s.rotate180 == 3) s.rotate180 = 1;
  else if (s.rotate180 == 2) s.rotate180 = 0;
}

void LimitSidesToModel(CardSettings& s, const RuleContext& context) {
  if (s.manualRibbon != 0) return;
  if (!SupportsBothSides(context.model)) s.printBothSides = 0;
}

void LimitPanelPlan(CardSettings& s) {
  // Plans count from zero, so a plan equal to the count is already out of range.
  if (s.panelPlan >= PanelPlanCount(s.ribbonType, s.printBothSides != 0)) s.panelPlan = 0;
}

void LimitMonoKindToModel(CardSettings& s, const RuleContext& context) {
  if (!IsFixedPositionModel(context.model)) return;
  if (s.monoRibbonKind == kMonoClearVarnish || s.monoRibbonKind == kMonoHologram) s.monoRibbonKind = kMonoKResin;
}

void LimitFixedPositionModel(CardSettings& s, const RuleContext& context) {
  if (!IsFixedPositionModel(context.model)) return;
  LimitMonoKindToModel(s, context);
  s.encoder.position = 1;
}

void LimitPrintingMode(CardSettings& s) {
  if ((s.printingMode == kEncodeOnly || s.printingMode == kPrintAndEncode) && s.encoder.present == 0 &&
      s.manualRibbon == 0)
    s.printingMode = kPrintOnly;
}

void DeriveManualRibbonType(CardSettings& s) {
  if (s.manualRibbon != 0) s.ribbonType = RibbonTypeOfManual(s.manualRibbon);
}

void LimitCopies(PublicDevmode& dm) {
  if (dm.dmCopies < 1) dm.dmCopies = 1;
}

void ApplyConsistencyRules(CardDevmode& record, const RuleContext& context) {
  CardSettings& s = record.settings;
  // The ribbon and the number of sides decide the plans, so they are settled first.
  DeriveManualRibbonType(s);
  // May clear printBothSides, so it must precede the rotation and panel plan rules, which would
  // otherwise judge a side count that no longer holds.
  LimitSidesToModel(s, context);
  NormalizeRotation(s);
  LimitPanelPlan(s);
  LimitFixedPositionModel(s, context);
  LimitPrintingMode(s);
  LimitCopies(record.dm);
}

}  // namespace card
