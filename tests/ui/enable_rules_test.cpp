// The enable rules of the document sheet, as a table.
#include <gtest/gtest.h>

#include "ui/settings/color_preview.h"
#include "ui/settings/enable_rules.h"
#include "ui/tools/head_settings_dialog.h"

namespace {

// Builds the smallest block the enable rules need. Value initialisation zeroes each field that is
// not set here, so a rule that reads another field sees 0. plan carries two facts: -1 means one
// side, and 0 to 3 mean both sides with that panel plan. Settings(ribbon, -1) and Settings(ribbon,
// 0) therefore differ only in printBothSides.
card::CardSettings Settings(WORD ribbon, int plan, WORD kind = 0, WORD mode = 0) {
  card::CardSettings s{};
  s.ribbonType = ribbon;
  s.printBothSides = plan < 0 ? 0 : 1;
  // WORD is unsigned, so -1 has to be turned into 0 before the cast; otherwise it would be stored
  // as 0xFFFF.
  s.panelPlan = static_cast<WORD>(plan < 0 ? 0 : plan);
  s.monoRibbonKind = kind;
  s.printingMode = mode;
  return s;
}

}  // namespace

// Runs four rules over one table, so a changed rule shows up against its neighbours. The same plan
// number means different things per ribbon: plan 1 allows both overlays for kRibbonYMCKO but only
// the back one for kRibbonYMCKOK.
TEST(EnableRules, OverlayBlackPanelAndMonochromeConversion) {
  struct Case {
    WORD ribbon;
    int plan;  // -1: one side
    WORD kind;
    bool front, back, black, mono;
  };
  // The four flags are independent answers. kRibbonYMCKOK with plan 3 allows both the black panel
  // and the conversion, while kRibbonYMCKO with plan 3 allows neither. For kRibbonMono the kind
  // decides: kMonoClearVarnish gives both overlays, kMonoKResin gives none but allows the
  // conversion.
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
    // The trace leaves out kind. The two kRibbonMono rows can still be told apart because their
    // plans are 0 and -1; a further row that differs only in kind would need it added here.
    SCOPED_TRACE("ribbon " + std::to_string(c.ribbon) + " plan " + std::to_string(c.plan));
    EXPECT_EQ(cardprops::FrontOverlayAllowed(s), c.front);
    EXPECT_EQ(cardprops::BackOverlayAllowed(s), c.back);
    EXPECT_EQ(cardprops::BlackPanelAllowed(s), c.black);
    EXPECT_EQ(cardprops::MonoConversionAllowed(s), c.mono);
  }
}

// The table above allows the front overlay for this same ribbon on one side with printing mode 0,
// so the front result here comes from kEncodeOnly alone.
TEST(EnableRules, EncodeOnlyHasNoOverlay) {
  card::CardSettings s = Settings(card::kRibbonYMCKO, -1, 0, card::kEncodeOnly);
  EXPECT_FALSE(cardprops::FrontOverlayAllowed(s));
  EXPECT_FALSE(cardprops::BackOverlayAllowed(s));
}

// The ribbon type settles the answer except for kRibbonMono, where the kind does: kMonoHologram
// allows the varnish and kMonoScratchOff does not.
TEST(EnableRules, HologramVarnish) {
  EXPECT_TRUE(cardprops::HologramVarnishAllowed(Settings(card::kRibbonHologram, -1)));
  EXPECT_TRUE(cardprops::HologramVarnishAllowed(Settings(card::kRibbonMono, -1, card::kMonoHologram)));
  EXPECT_FALSE(cardprops::HologramVarnishAllowed(Settings(card::kRibbonMono, -1, card::kMonoScratchOff)));
  EXPECT_FALSE(cardprops::HologramVarnishAllowed(Settings(card::kRibbonYMCKO, -1)));
}

// The black slider depends on ribbon and plan together. kRibbonYMCK has it off on one side, on
// with plan 0 and off again with plan 1. kRibbonKResin and kRibbonMono leave only black enabled,
// while kRibbonHologram and kRibbonNone leave both sliders enabled.
TEST(ColorSliders, BlackFollowsTheSideWithoutColour) {
  struct Case {
    card::CardSettings s;
    bool black, colour;
  } cases[] = {
      {Settings(card::kRibbonYMCK, -1), false, true},         {Settings(card::kRibbonYMCK, 0), true, true},
      {Settings(card::kRibbonYMCK, 1), false, true},   {Settings(card::kRibbonYMCKO, 2), true, true},
      {Settings(card::kRibbonYMCKOK, 1), true, true},  {Settings(card::kRibbonYMCKOK, 2), false, true},
      {Settings(card::kRibbonYMCKOK, 3), true, true},   {Settings(card::kRibbonYMCKK, 1), false, true},
      {Settings(card::kRibbonYMCKUv, 1), false, true},  {Settings(card::kRibbonYMCUvK, 1), false, true},
      {Settings(card::kRibbonYMCUvK, 0), true, true},
      {Settings(card::kRibbonKResin, -1), true, false},       {Settings(card::kRibbonMono, -1), true, false},
      {Settings(card::kRibbonYMC, 0), false, true},    {Settings(card::kRibbonKd, -1), false, true},
      {Settings(card::kRibbonHologram, -1), true, true},      {Settings(card::kRibbonNone, -1), true, true},
  };
  for (const Case& c : cases) {
    cardprops::ColorSliders sliders = cardprops::ColorSlidersEnabled(c.s);
    // The message prints the stored panelPlan, so a row built with -1 is reported as plan 0.
    EXPECT_EQ(sliders.black, c.black) << c.s.ribbonType << " plan " << c.s.panelPlan;
    EXPECT_EQ(sliders.colour, c.colour) << c.s.ribbonType << " plan " << c.s.panelPlan;
  }
}

// Compares the whole array, so a slider enabled by mistake fails just like a missing one. The
// positions follow the column line below and must stay in the order HeadSlidersEnabled uses.
TEST(HeadSliders, EachRibbonMovesOnlyItsPanels) {
  using Enabled = std::array<bool, cardprops::kHeadValueCount>;
  //                O      Kr     H      Yi     Mi     Ci     Kdi    Yc     Mc     Cc     Kdc
  const Enabled kNone{};
  const Enabled kYmc{false, false, false, true, true, true, false, true, true, true, false};
  // The kYmc pattern plus the first two columns, O and Kr.
  const Enabled kYmcko{true, true, false, true, true, true, false, true, true, true, false};
  const Enabled kKdo{true, false, false, false, false, false, true, false, false, false, true};
  const Enabled kHologram{false, false, true, false, false, false, false, false, false, false, false};
  const Enabled kResin{false, true, false, false, false, false, false, false, false, false, false};
  struct Case {
    card::CardSettings s;
    Enabled expected;
  } cases[] = {
      {Settings(card::kRibbonYMC, -1), kYmc},
      {Settings(card::kRibbonYMCKO, -1), kYmcko},
      {Settings(card::kRibbonYMCKUv, -1), kYmcko},
      {Settings(card::kRibbonKdO, -1), kKdo},
      {Settings(card::kRibbonHologram, -1), kHologram},
      {Settings(card::kRibbonMono, -1, card::kMonoKResin), kResin},
      {Settings(card::kRibbonMono, -1, card::kMonoHologram), kHologram},
      {Settings(card::kRibbonMono, -1, card::kMonoScratchOff), kNone},
      {Settings(card::kRibbonMono, -1, 9), kNone},
      {Settings(card::kRibbonScratchOff, -1), kNone},
      {Settings(card::kRibbonNone, -1), kNone},
  };
  // The kind is in the message because the four kRibbonMono rows differ in nothing else. Kind 9
  // has no named constant here and must enable no slider, the same result as kMonoScratchOff.
  for (const Case& c : cases) {
    EXPECT_EQ(cardprops::HeadSlidersEnabled(c.s), c.expected) << c.s.ribbonType << " kind " << c.s.monoRibbonKind;
  }
}
