// The panels each side prints, by ribbon type, panel plan and side.
#pragma once

#include <string_view>

#include "win/types.h"

namespace render {

// The panel outputs a side is composed of.
struct PanelWriter {
  void* context;
  void (*colorSet)(void* context);
  void (*dyeBlack)(void* context);
  bool (*black)(void* context);  // true when a black image was sent, false when the panel was white
  void (*overlay)(void* context, bool frontOverlay);
  void (*recorded)(void* context, std::string_view command);
};

struct SideKind {
  WORD ribbonType;
  WORD panelPlan;
  WORD monoRibbonKind;
  bool blackPanel;  // the black panel option is not "do not use"
  bool twoSided;
  bool front;
};

// The panels of the side, as the ribbon catalogue lists them for the ribbon, plan and side.
void ComposePanels(const PanelWriter& writer, const SideKind& side);
// What a two-sided document whose last card has no back page writes before that card is ejected.
void FinishUnfinishedCard(const PanelWriter& writer, const SideKind& side);

}  // namespace render
