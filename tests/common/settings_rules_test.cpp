/*
 * Checks how a settings record is brought into agreement with itself and with the printer model.
 * Most tests build a record that contradicts itself, apply the rules with a model name and look at
 * which fields gave way. The last one pins the fallback values for head, encoder and public
 * settings.
 */
#include "common/settings_rules.h"

#include <gtest/gtest.h>

#include "common/settings_defaults.h"

namespace {

// Starts from valid public defaults and the settings signature, with the other settings zero, so a
// test sets only the fields it is about.
card::CardDevmode Record() {
  card::CardDevmode r{};
  r.dm = card::DefaultPublicDevmode();
  r.settings.signature = card::kSettingsSignature;
  return r;
}

// Rotation 3 means both sides and 2 the back alone. Without a second side the back part is
// dropped, so 3 becomes 1 and 2 becomes 0; with both sides on, 2 stays.
TEST(SettingsRules, OneSidedRotationKeepsOnlyNoneAndFront) {
  card::CardSettings s{};
  s.rotate180 = 3;
  card::NormalizeRotation(s);
  EXPECT_EQ(s.rotate180, 1);
  s.rotate180 = 2;
  card::NormalizeRotation(s);
  EXPECT_EQ(s.rotate180, 0);
  s.printBothSides = 1;
  s.rotate180 = 2;
  card::NormalizeRotation(s);
  EXPECT_EQ(s.rotate180, 2);
}

// Shows that one correction feeds the next: the both-sides flag must be cleared before rotation is
// normalised, since the back part is dropped only from one-sided records. In the other order
// rotation would not come out as 1.
TEST(SettingsRules, ApplyAllInOrder) {
  card::CardDevmode r = Record();
  r.settings.printBothSides = 1;
  r.settings.rotate180 = 3;
  r.settings.ribbonType = card::kRibbonYMCK;
  r.settings.panelPlan = 3;
  r.settings.printingMode = card::kPrintAndEncode;
  r.dm.dmCopies = 0;
  // A one-sided model: both sides go, which makes rotation "front" and plan 0.
  card::ApplyConsistencyRules(r, {"Tessel 3600"});
  EXPECT_EQ(r.settings.printBothSides, 0);
  EXPECT_EQ(r.settings.rotate180, 1);
  EXPECT_EQ(r.settings.panelPlan, 0);
  EXPECT_EQ(r.settings.printingMode, 0);
  EXPECT_EQ(r.dm.dmCopies, 1);
}

// This ribbon has two two-sided plans, numbered 0 and 1. Plan 3 is out of range and goes back to
// 0, not to the nearest valid number, while plan 1 is kept.
TEST(SettingsRules, TwoSidedPlanBeyondCountResets) {
  card::CardDevmode r = Record();
  r.settings.printBothSides = 1;
  r.settings.ribbonType = card::kRibbonYMCK;
  r.settings.panelPlan = 3;
  card::ApplyConsistencyRules(r, {"Tessel 5600"});
  EXPECT_EQ(r.settings.printBothSides, 1);
  EXPECT_EQ(r.settings.panelPlan, 0);
  r.settings.panelPlan = 1;
  card::ApplyConsistencyRules(r, {"Tessel 5600"});
  EXPECT_EQ(r.settings.panelPlan, 1);
}

// Manual choice 5 stands for the resin type and overrides the stored YMCKO. The empty model name
// does not take both sides or the encode-only mode away.
TEST(SettingsRules, ManualRibbonDecidesTypeAndKeepsBothSides) {
  card::CardDevmode r = Record();
  r.settings.manualRibbon = 5;
  r.settings.ribbonType = card::kRibbonYMCKO;
  r.settings.printBothSides = 1;
  r.settings.printingMode = card::kEncodeOnly;
  card::ApplyConsistencyRules(r, {""});
  EXPECT_EQ(r.settings.ribbonType, card::kRibbonKResin);
  EXPECT_EQ(r.settings.printBothSides, 1);
  EXPECT_EQ(r.settings.printingMode, card::kEncodeOnly);
}

// The hologram kind is replaced by resin on this model, but scratch-off stays, so the rule limits
// the kinds without forcing a single one. Encoder position 0 is moved to 1.
TEST(SettingsRules, FixedPositionModelLimitsKindAndEncoderPosition) {
  card::CardDevmode r = Record();
  r.settings.monoRibbonKind = card::kMonoHologram;
  r.settings.encoder.position = 0;
  card::ApplyConsistencyRules(r, {"Tessel 2600"});
  EXPECT_EQ(r.settings.monoRibbonKind, card::kMonoKResin);
  EXPECT_EQ(r.settings.encoder.position, 1);
  r.settings.monoRibbonKind = card::kMonoScratchOff;
  card::ApplyConsistencyRules(r, {"Tessel 2600"});
  EXPECT_EQ(r.settings.monoRibbonKind, card::kMonoScratchOff);
}

TEST(SettingsDefaults, FallbackGroups) {
  card::HeadSettings h = card::FallbackHeadSettings();
  const WORD expected[] = {3, 3, 5, 4, 7, 7, 5, 5, 5, 5, 5};
  const WORD* values = &h.overlayContrast;
  for (int i = 0; i < 11; ++i) EXPECT_EQ(values[i], expected[i]) << i;
  card::EncoderSettings e = card::FallbackEncoderSettings();
  EXPECT_STREQ(e.startOfData, "${");
  EXPECT_STREQ(e.endOfData, "}$");
  EXPECT_EQ(e.track[1].mode, 1);
  EXPECT_EQ(e.track[1].density, 0);
  EXPECT_EQ(e.track[2].startChar, 65);
  EXPECT_EQ(card::DefaultPublicDevmode().dmFields, 0x07805F03u);
}

}  // namespace
