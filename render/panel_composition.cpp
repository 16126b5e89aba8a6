/*
 * Looks up the plan for a ribbon and its sidedness, then walks one of its step lists and calls the
 * matching PanelWriter callback for each step. The order of the list is the order of output. Black
 * is the one step with a choice: its command depends on the panel option and on whether an image
 * was sent.
 */
#include "render/panel_composition.h"

#include "common/card_settings.h"
#include "common/ribbon_catalogue.h"

namespace render {
namespace {

using namespace card;

void Record(const PanelWriter& w, std::string_view command) {
  if (!command.empty()) w.recorded(w.context, command);
}

void WriteBlack(const PanelWriter& w, const BlackForm& form, const SideKind& side) {
  // Decided before the callback runs, so without the option no black image is even tried.
  if (form.needsBlackPanelOption && !side.blackPanel) {
    Record(w, form.withoutOption);
    return;
  }
  // The callback must run before a command is picked, because its result tells a drawn panel from
  // a white one.
  if (!w.black(w.context)) {
    Record(w, form.empty);
    return;
  }
  // A form without a clear varnish text falls back to its ordinary drawn command.
  const bool clearVarnishKind = side.monoRibbonKind == kMonoClearVarnish && !form.drawnForClearVarnishKind.empty();
  Record(w, clearVarnishKind ? form.drawnForClearVarnishKind : form.drawn);
}

void WriteSteps(const PanelWriter& w, const PanelSteps& steps, const SideKind& side) {
  for (const PanelStep& step : steps) {
    switch (step.kind) {
      case PanelStepKind::kColorSet: w.colorSet(w.context); break;
      case PanelStepKind::kDyeBlack: w.dyeBlack(w.context); break;
      case PanelStepKind::kBlack: WriteBlack(w, step.black, side); break;
      case PanelStepKind::kFrontOverlay: w.overlay(w.context, true); break;
      case PanelStepKind::kBackOverlay: w.overlay(w.context, false); break;
      case PanelStepKind::kCommand: Record(w, step.command); break;
    }
  }
}

const PanelPlan& PlanOf(const SideKind& side) {
  return PanelPlanOf(RibbonRowOf(side.ribbonType, side.monoRibbonKind), side.twoSided, side.panelPlan);
}

}  // namespace

void ComposePanels(const PanelWriter& writer, const SideKind& side) {
  const PanelPlan& plan = PlanOf(side);
  WriteSteps(writer, side.front ? plan.front.steps : plan.back.steps, side);
}

void FinishUnfinishedCard(const PanelWriter& writer, const SideKind& side) {
  WriteSteps(writer, PlanOf(side).unfinishedCard, side);
}

}  // namespace render
