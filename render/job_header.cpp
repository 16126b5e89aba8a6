/*
 * Turns card settings into printer command text. The ribbon type and mono ribbon kind choose a
 * catalogue row, which leads to the JOB line and decides which head adjustments are sent; a
 * setting whose flag is off in that row is left out.
 */
#include "render/job_header.h"

#include "common/printer_commands.h"
#include "common/ribbon_catalogue.h"

namespace render {

using namespace card;

std::string_view JobLine(const CardSettings& s) {
  return PanelPlanOf(RibbonRowOf(s.ribbonType, s.monoRibbonKind), s.printBothSides != 0, s.panelPlan).jobLine;
}

std::string HeadAdjustments(const CardSettings& s) {
  const HeadSettings& h = s.head;
  const HeadLines lines = RibbonRowOf(s.ribbonType, s.monoRibbonKind).head;
  std::string out;
  if (lines.color) {
    // The first argument numbers the colour: 0 yellow, 1 magenta, 2 cyan, and 3 for dye black
    // further down.
    out += cmd::ColorContrast(0, h.yellowContrast);
    out += cmd::ColorContrast(1, h.magentaContrast);
    out += cmd::ColorContrast(2, h.cyanContrast);
    out += cmd::ColorIntensity(0, h.yellowIntensity);
    out += cmd::ColorIntensity(1, h.magentaIntensity);
    out += cmd::ColorIntensity(2, h.cyanIntensity);
  }
  if (lines.resin) out += cmd::ResinContrast(h.resinContrast);
  if (lines.dyeBlack) {
    out += cmd::ColorContrast(3, h.dyeBlackContrast);
    out += cmd::ColorIntensity(3, h.dyeBlackIntensity);
  }
  if (lines.hologram) out += cmd::HologramContrast(h.hologramContrast);
  if (lines.overlay) out += cmd::OverlayContrast(h.overlayContrast);
  return out;
}

}  // namespace render
