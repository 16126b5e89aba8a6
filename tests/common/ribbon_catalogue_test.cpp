// The ribbon catalogue agrees with itself: what a plan prints, what the sheet offers for it and what
// the job header adjusts must tell the same story, or a card prints what the user was not offered.
#include "common/ribbon_catalogue.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "common/card_settings.h"
#include "common/printer_commands.h"

namespace {

using card::PanelPlan;
using card::PanelStepKind;
using card::RibbonRow;
using card::SideSequence;

// Looks at the kind alone, so a step counts even when printing it depends on an option.
bool Has(const SideSequence& side, PanelStepKind kind) {
  for (const card::PanelStep& step : side.steps)
    if (step.kind == kind) return true;
  return false;
}

// Tells black that is printed only under the black panel option from black that is printed
// regardless; a side with only the second sort gives false.
bool HasBlackNeedingTheOption(const SideSequence& side) {
  for (const card::PanelStep& step : side.steps)
    if (step.kind == PanelStepKind::kBlack && step.black.needsBlackPanelOption) return true;
  return false;
}

// Several monochrome rows share one ribbon type, so the kind and the plan text are added to tell
// the failing plan apart.
std::string NameOf(const RibbonRow& row, const PanelPlan& plan) {
  return std::string(row.name) + " kind " + std::to_string(row.monoRibbonKind) + " / " + std::string(plan.text);
}

// The plans a user can choose: the one-sided plan and the listed two-sided ones.
template <class Visit>
void ForEachListedPlan(Visit visit) {
  // The flag passed to visit tells which list the plan came from, because a plan is judged
  // differently as one-sided or two-sided. A row with a twoSidedCount of 0 contributes its
  // one-sided plan alone.
  for (const RibbonRow& row : card::RibbonCatalogue()) {
    visit(row, row.oneSided, false);
    for (WORD plan = 0; plan < row.twoSidedCount; ++plan) visit(row, row.twoSided[plan], true);
  }
}

TEST(RibbonCatalogue, EveryTypeAndEveryMonochromeKindHasItsRow) {
  // Counts through the type numbers, so a type added below kRibbonNone without a row of its own
  // fails here.
  for (WORD type = 0; type <= card::kRibbonNone; ++type) {
    // Monochrome has one row for each kind and is checked by the next loop.
    if (type == card::kRibbonMono) continue;
    EXPECT_EQ(card::RibbonRowOf(type, 0).ribbonType, type);
  }
  for (WORD kind = card::kMonoKResin; kind <= card::kMonoHologram; ++kind) {
    const RibbonRow& row = card::RibbonRowOf(card::kRibbonMono, kind);
    EXPECT_EQ(row.ribbonType, card::kRibbonMono);
    EXPECT_EQ(row.monoRibbonKind, kind);
  }
  // An unknown monochrome kind gets the row marked kAnyMonoKind, and an unknown type gets the row
  // for no ribbon, so a lookup with a bad number still ends at a usable row.
  EXPECT_EQ(card::RibbonRowOf(card::kRibbonMono, 9).monoRibbonKind, card::kAnyMonoKind);
  EXPECT_EQ(card::RibbonRowOf(200, 0).ribbonType, card::kRibbonNone);
}

TEST(RibbonCatalogue, EachCodeAndEachManualChoiceNamesOneType) {
  std::map<WORD, WORD> typeOfCode;
  std::map<WORD, WORD> typeOfChoice;
  for (const RibbonRow& row : card::RibbonCatalogue()) {
    for (WORD code : row.codes) {
      // A zero ends the codes of a row before the array is full, so anything after it is ignored.
      if (code == 0) break;
      // emplace leaves an existing entry alone and returns it with fresh false. A code may
      // therefore stand in several rows, provided they all have the same type.
      const auto [at, fresh] = typeOfCode.emplace(code, row.ribbonType);
      EXPECT_TRUE(fresh || at->second == row.ribbonType) << "code " << code;
    }
    if (row.manualChoice != 0) {
      const auto [at, fresh] = typeOfChoice.emplace(row.manualChoice, row.ribbonType);
      // Stricter than for codes: a manual choice may stand in one row only, even if a second row
      // had the same type. Zero means the row has no manual choice.
      EXPECT_TRUE(fresh) << "manual choice " << row.manualChoice;
    }
  }
  // No gaps are allowed: codes 1 to 28 and choices 1 to 10 must each be found in some row.
  for (WORD code = 1; code <= 28; ++code) EXPECT_TRUE(typeOfCode.contains(code)) << "code " << code;
  for (WORD choice = 1; choice <= 10; ++choice) EXPECT_TRUE(typeOfChoice.contains(choice)) << "choice " << choice;
}

TEST(RibbonCatalogue, PlanTextsFitTheSheetAndJobLinesFitTheSides) {
  ForEachListedPlan([](const RibbonRow& row, const PanelPlan& plan, bool twoSided) {
    SCOPED_TRACE(NameOf(row, plan));
    EXPECT_FALSE(plan.text.empty());
    EXPECT_LE(plan.text.size(), 31u);  // the sheet keeps 32-character buffers
    // Comparing two truth values checks both directions: a one-sided plan must carry the one-sided
    // job line, and a two-sided plan must not.
    EXPECT_EQ(plan.jobLine == card::cmd::kJobOneSided, !twoSided);
  });
}

TEST(RibbonCatalogue, OverlaysArePrintedOnTheirOwnSideOrAfterTheCardTurns) {
  ForEachListedPlan([](const RibbonRow& row, const PanelPlan& plan, bool twoSided) {
    SCOPED_TRACE(NameOf(row, plan));
    // Holds for one-sided plans too, so it stands before the early return.
    EXPECT_FALSE(Has(plan.front, PanelStepKind::kBackOverlay));
    if (!twoSided) return;
    // The steps are walked in printing order, so a front overlay placed before the turn command
    // fails although both steps are present.
    bool turned = false;
    for (const card::PanelStep& step : plan.back.steps) {
      if (step.kind == PanelStepKind::kCommand && step.command == card::cmd::kTurnCard) turned = true;
      if (step.kind == PanelStepKind::kFrontOverlay) {
        EXPECT_TRUE(turned);
      }
    }
    // Only a plan whose back carries the front's overlay leaves that overlay to an unfinished card.
    EXPECT_EQ(plan.unfinishedCard.count != 0, turned);
  });
}

// The checks differ in direction. An overlay step requires its control on the sheet, but a control
// without a step passes. The black panel control must match the steps exactly. Conversion is
// checked from the sheet to the sides: if offered, at least one side must be converted whole.
TEST(RibbonCatalogue, TheSheetOffersWhatThePanelsUse) {
  ForEachListedPlan([](const RibbonRow& row, const PanelPlan& plan, bool twoSided) {
    SCOPED_TRACE(NameOf(row, plan));
    // The front's overlay can stand in the back sequence, printed after the card has turned, so
    // both sequences are searched. The back sequence of a one-sided plan is left out.
    const bool frontOverlay = Has(plan.front, PanelStepKind::kFrontOverlay) ||
                              (twoSided && Has(plan.back, PanelStepKind::kFrontOverlay));
    const bool backOverlay = twoSided && Has(plan.back, PanelStepKind::kBackOverlay);
    if (frontOverlay) {
      EXPECT_TRUE(plan.sheet.frontOverlay);
    }
    if (backOverlay) {
      EXPECT_TRUE(plan.sheet.backOverlay);
    }
    const bool optionUsed = HasBlackNeedingTheOption(plan.front) || (twoSided && HasBlackNeedingTheOption(plan.back));
    EXPECT_EQ(plan.sheet.blackPanel, optionUsed);
    const bool converted = plan.front.wholeSideToBlack || (twoSided && plan.back.wholeSideToBlack);
    if (plan.sheet.monoConversion) {
      EXPECT_TRUE(converted);
    }
  });
}

TEST(RibbonCatalogue, BlackGoesToTheBlackSurfaceOnlyWhereTheOptionPrintsIt) {
  ForEachListedPlan([](const RibbonRow& row, const PanelPlan& plan, bool twoSided) {
    SCOPED_TRACE(NameOf(row, plan));
    for (const SideSequence* side : {&plan.front, &plan.back}) {
      if (!twoSided && side == &plan.back) continue;
      // Redirecting black without such a step would lose it from the colour panels and print it
      // nowhere; a step without redirection would have no black of its own to print.
      EXPECT_EQ(side->redirectsBlack, HasBlackNeedingTheOption(*side));
      // A side either has its black separated or is converted whole, never both.
      EXPECT_FALSE(side->redirectsBlack && side->wholeSideToBlack);
    }
  });
}

// The head flags belong to the row, not to the plan, so one plan that uses a panel kind obliges
// the whole row. Both sequences are checked even for one-sided plans; a back without steps passes.
TEST(RibbonCatalogue, TheHeaderAdjustsEveryPanelKindThePlansPrint) {
  ForEachListedPlan([](const RibbonRow& row, const PanelPlan& plan, bool) {
    SCOPED_TRACE(NameOf(row, plan));
    for (const SideSequence* side : {&plan.front, &plan.back}) {
      if (Has(*side, PanelStepKind::kColorSet)) {
        EXPECT_TRUE(row.head.color);
      }
      if (Has(*side, PanelStepKind::kDyeBlack)) {
        EXPECT_TRUE(row.head.dyeBlack);
      }
      if (Has(*side, PanelStepKind::kFrontOverlay) || Has(*side, PanelStepKind::kBackOverlay)) {
        EXPECT_TRUE(row.head.overlay);
      }
    }
  });
}

}  // namespace
