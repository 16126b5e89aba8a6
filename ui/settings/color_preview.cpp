/*
 * Works out which colour correction sliders may move and how the preview's pixels look, without
 * touching a window or keeping state between calls. The sliders follow from the ribbon and, for
 * ribbons with both colour and black, from the panel plan of the two sides. Pixels pass through
 * the intensity shift and then the contrast curve, per channel for colour ribbons and as one grey
 * value otherwise. Ribbon types are sorted in two separate switches, so a new type has to be
 * considered in both.
 */
#include "ui/settings/color_preview.h"

#include <algorithm>

#include "common/ribbon_catalogue.h"
#include "common/tone_curves.h"

namespace cardprops {
namespace {

bool PrintsColour(const card::SideSequence& side) {
  for (const card::PanelStep& step : side.steps) {
    if (step.kind == card::PanelStepKind::kColorSet) return true;
  }
  return false;
}

bool PrintsColourOnBothSides(const card::CardSettings& s) {
  // A single-sided job answers before any plan is looked up, as the plan below is requested for
  // two sides.
  if (s.printBothSides == 0) return false;
  const card::PanelPlan& plan =
      card::PanelPlanOf(card::RibbonRowOf(s.ribbonType, s.monoRibbonKind), true, s.panelPlan);
  return PrintsColour(plan.front) && PrintsColour(plan.back);
}

// Intensity comes first and contrast works on its result. The cast keeps only the low eight bits,
// so the curve has to return 0..255.
BYTE Adjusted(int v, int intensity, int contrast) {
  return static_cast<BYTE>(card::ContrastCurve(PreviewIntensity(v, intensity), contrast));
}

}  // namespace

// A setting of 10, if within the limits, adds 10 * 256 / 100 = 25: 100 becomes 125, and 240
// becomes 265, held at 255. Zero returns v as it is, without the clamp.
int PreviewIntensity(int v, int intensity) {
  const int i = std::clamp(intensity, card::kToneSettingMin, card::kToneSettingMax);
  if (i == 0) return v;
  return std::clamp(v + i * 256 / 100, 0, 255);
}

ColorSliders ColorSlidersEnabled(const card::CardSettings& s) {
  switch (s.ribbonType) {
    case card::kRibbonKResin:
    case card::kRibbonKrO:
    case card::kRibbonMono: return {true, false};
    case card::kRibbonKdO:
    case card::kRibbonYMC:
    case card::kRibbonKd: return {false, true};
    case card::kRibbonYMCKO:
    case card::kRibbonYMCK:
    case card::kRibbonYMCKK:
    case card::kRibbonYMCKOK:
    case card::kRibbonYMCKUv:
    case card::kRibbonYMCUvK:
      // Black is printed from the black panel only on a side that has no colour.
      return {s.printBothSides != 0 && !PrintsColourOnBothSides(s), true};
    // Types not listed leave both groups free, while PreviewInColour shows them in grey.
    default: return {true, true};
  }
}

namespace {

// Whether the ribbon's preview shows colours (else grey, as the black panel would print it).
bool PreviewInColour(WORD ribbonType) {
  switch (ribbonType) {
    case card::kRibbonYMCKO:
    case card::kRibbonKdO:
    case card::kRibbonYMC:
    case card::kRibbonYMCK:
    case card::kRibbonYMCKK:
    case card::kRibbonYMCKOK:
    case card::kRibbonYMCKUv:
    case card::kRibbonYMCUvK:
    case card::kRibbonKd: return true;
    default: return false;
  }
}

}  // namespace

void AdjustPreviewPixels(BYTE* pixels, std::size_t count, const card::ColorCorrection& cc, WORD ribbonType) {
  const bool colour = PreviewInColour(ribbonType);
  for (std::size_t n = 0; n < count; ++n, pixels += 3) {
    if (colour) {
      pixels[0] = Adjusted(pixels[0], cc.blueIntensity, cc.blueContrast);
      pixels[1] = Adjusted(pixels[1], cc.greenIntensity, cc.greenContrast);
      pixels[2] = Adjusted(pixels[2], cc.redIntensity, cc.redContrast);
    } else {
      // The weights 2, 9 and 5 add up to 16, so the shift by 4 divides by their sum: white stays
      // 255, and pure green gives 9 * 255 / 16 = 143.
      int grey = (2 * pixels[0] + 9 * pixels[1] + 5 * pixels[2]) >> 4;
      BYTE adjusted = Adjusted(grey, cc.blackIntensity, cc.blackContrast);
      pixels[0] = pixels[1] = pixels[2] = adjusted;
    }
  }
}

}  // namespace cardprops
