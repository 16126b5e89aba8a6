// The enable rules of the document sheet, as a table.
#include <gtest/gtest.h>

#include "ui/settings/enable_rules.h"

namespace {

card::CardSettings Settings(WORD ribbon, int plan, WORD kind = 0, WORD mode = 0) {
  card::CardSettings s{};
  s.ribbonType = ribbon;
  s.printBothSides = plan < 0 ? 0 : 1;
  s.panelPlan = static_cast<WORD>(plan < 0 ? 0 : plan);
  s.monoRibbonKind = kind;
  s.printingMode = mode;
  return s;
}

}  // namespace

TEST(EnableRules, OverlayBlackPanelAndMonochromeConversion) {
  struct Case {
    WORD ribbon;
    int plan;  // -1: one side
    WORD kind;
    bool front, back, black, mono;
  };
  const Case cases[] = {
      {card::kRibbonYMCKO, -1, 0, true, false, true, false},
      {card::kRibbonYMCKO, 0, 0, true, false, false, true},
      {card::kRibbonYMCKO, 1, 0, true, true, true, false},
      {card::kRibbonYMCKO, 2, 0, false, true, false, true},
      {card::kRibbonYMCKO, 3, 0, true, true, false, false},
      {card::kRibbonYMCKOK, -1, 0, true, false, true, false},
      {card::kRibbonYMCKOK, 1, 0, false, true, false, true},
      {card::kRibbonYMCKOK, 2, 0, true, true, true, false},
      {card::kRibbonYMCKOK, 3, 0, false, false, true, true},
      {card::kRibbonKrO, -1, 0, true, false, false, true},
      {card::kRibbonKrO, 0, 0, true, true, false, true},
      {card::kRibbonMono, 0, card::kMonoClearVarnish, true, true, false, false},
      {card::kRibbonMono, -1, card::kMonoKResin, false, false, false, true},
      {card::kRibbonYMCK, -1, 0, false, false, true, false},
      {card::kRibbonYMCK, 0, 0, false, false, false, true},
      {card::kRibbonYMCK, 1, 0, false, false, true, false},
      {card::kRibbonYMCKK, 1, 0, false, false, true, false},
      {card::kRibbonKResin, -1, 0, false, false, false, true},
      {card::kRibbonHologram, 0, 0, false, false, false, false},
  };
  for (const Case& c : cases) {
    card::CardSettings s = Settings(c.ribbon, c.plan, c.kind);
    SCOPED_TRACE("ribbon " + std::to_string(c.ribbon) + " plan " + std::to_string(c.plan));
    EXPECT_EQ(cardprops::FrontOverlayAllowed(s), c.front);
    EXPECT_EQ(cardprops::BackOverlayAllowed(s), c.back);
    EXPECT_EQ(cardprops::BlackPanelAllowed(s), c.black);
    EXPECT_EQ(cardprops::MonoConversionAllowed(s), c.mono);
  }
}

TEST(EnableRules, EncodeOnlyHasNoOverlay) {
  card::CardSettings s = Settings(card::kRibbonYMCKO, -1, 0, card::kEncodeOnly);
  EXPECT_FALSE(cardprops::FrontOverlayAllowed(s));
  EXPECT_FALSE(cardprops::BackOverlayAllowed(s));
}

TEST(EnableRules, HologramVarnish) {
  EXPECT_TRUE(cardprops::HologramVarnishAllowed(Settings(card::kRibbonHologram, -1)));
  EXPECT_TRUE(cardprops::HologramVarnishAllowed(Settings(card::kRibbonMono, -1, card::kMonoHologram)));
  EXPECT_FALSE(cardprops::HologramVarnishAllowed(Settings(card::kRibbonMono, -1, card::kMonoScratchOff)));
  EXPECT_FALSE(cardprops::HologramVarnishAllowed(Settings(card::kRibbonYMCKO, -1)));
}
