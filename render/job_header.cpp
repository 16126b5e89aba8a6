#include "render/job_header.h"

#include "common/printer_commands.h"

namespace render {

using namespace card;

std::string_view JobLine(const CardSettings& s) {
  if (s.printBothSides == 0) return cmd::kJobOneSided;
  if (s.ribbonType == kRibbonYMCKO && s.panelPlan == 0) return cmd::kJobTwoSidedYmckoPlan0;
  return cmd::kJobTwoSidedOther;
}

std::string HeadAdjustments(const CardSettings& s) {
  const HeadSettings& h = s.head;
  std::string out;
  switch (s.ribbonType) {
    case kRibbonYMCKO: case kRibbonYMC: case kRibbonYMCK: case kRibbonYMCKK: case kRibbonYMCKOK:
    case kRibbonYMCKUv: case kRibbonYMCUvK:
      out += cmd::ColorContrast(0, h.yellowContrast);
      out += cmd::ColorContrast(1, h.magentaContrast);
      out += cmd::ColorContrast(2, h.cyanContrast);
      out += cmd::ColorIntensity(0, h.yellowIntensity);
      out += cmd::ColorIntensity(1, h.magentaIntensity);
      out += cmd::ColorIntensity(2, h.cyanIntensity);
      if (s.ribbonType != kRibbonYMC) out += cmd::ResinContrast(h.resinContrast);
      break;
    case kRibbonKResin: case kRibbonKrO:
      out += cmd::ResinContrast(h.resinContrast);
      break;
    case kRibbonKdO: case kRibbonKd:
      out += cmd::ColorContrast(3, h.dyeBlackContrast);
      out += cmd::ColorIntensity(3, h.dyeBlackIntensity);
      break;
    case kRibbonHologram: case kRibbonClearVarnish:
      out += cmd::HologramContrast(h.hologramContrast);
      break;
    case kRibbonMono:
      if (s.monoRibbonKind == kMonoKResin || s.monoRibbonKind == kMonoScratchOff)
        out += cmd::ResinContrast(h.resinContrast);
      else if (s.monoRibbonKind == kMonoClearVarnish || s.monoRibbonKind == kMonoHologram)
        out += cmd::HologramContrast(h.hologramContrast);
      break;
    default:
      break;
  }
  switch (s.ribbonType) {
    case kRibbonYMCKO: case kRibbonKdO: case kRibbonKrO: case kRibbonYMCKOK: case kRibbonYMCKUv: case kRibbonYMCUvK:
      out += cmd::OverlayContrast(h.overlayContrast);
      break;
    default:
      break;
  }
  return out;
}

}  // namespace render
