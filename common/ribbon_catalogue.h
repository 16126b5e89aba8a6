// The ribbon catalogue: everything the three libraries know about a ribbon type, one row per type
// (a monochrome ribbon of unreported kind has one row per kind). Adding or correcting a ribbon is one
// row here; the rendering library interprets the panel sequences, the sheet reads the flags.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>

#include "win/types.h"

namespace card {

// How a black panel ends once its image was sent (drawn) or its surface was found white (empty).
struct BlackForm {
  bool needsBlackPanelOption = false;  // without the option no image is sent: `withoutOption` is written
  std::string_view drawn;
  std::string_view empty;  // nothing is written when this is empty
  std::string_view withoutOption;
  // A resin ribbon whose record names the clear varnish kind prints its panel in the hologram class.
  std::string_view drawnForClearVarnishKind;
};

enum class PanelStepKind : BYTE { kColorSet, kDyeBlack, kBlack, kFrontOverlay, kBackOverlay, kCommand };

struct PanelStep {
  PanelStepKind kind = PanelStepKind::kCommand;
  BlackForm black;           // kBlack
  std::string_view command;  // kCommand: written as it is
};

inline constexpr std::size_t kMaxPanelSteps = 4;

struct PanelSteps {
  std::array<PanelStep, kMaxPanelSteps> steps{};
  std::size_t count = 0;

  constexpr PanelSteps() = default;
  constexpr PanelSteps(std::initializer_list<PanelStep> list) {
    for (const PanelStep& step : list) steps[count++] = step;
  }
  constexpr const PanelStep* begin() const { return steps.data(); }
  constexpr const PanelStep* end() const { return steps.data() + count; }
};

// What one side of a card prints, and where its black comes from.
struct SideSequence {
  PanelSteps steps;
  bool redirectsBlack = false;    // black drawing of the side goes to the black surface
  bool wholeSideToBlack = false;  // the whole side is converted to one bit per dot for the black panel
};

// Which items of the document sheet the plan allows.
struct SheetFlags {
  bool frontOverlay = false;
  bool backOverlay = false;
  bool blackPanel = false;  // also Black Bitmap
  bool monoConversion = false;
};

struct PanelPlan {
  std::string_view text;  // the sheet's menu text
  std::string_view jobLine;
  SideSequence front;
  SideSequence back;
  // Written at the end of a document whose last card has no back page, before the card is ejected.
  PanelSteps unfinishedCard;
  SheetFlags sheet;
};

// The head adjustment lines a ribbon's job header carries, in this order.
struct HeadLines {
  bool color = false;     // contrast and intensity of yellow, magenta, cyan
  bool resin = false;     // resin black contrast
  bool dyeBlack = false;  // contrast and intensity of the dye black panel
  bool hologram = false;  // hologram class contrast
  bool overlay = false;   // overlay varnish contrast
};

inline constexpr WORD kAnyMonoKind = 0xFFFF;
inline constexpr std::size_t kMaxRibbonCodes = 7;
inline constexpr std::size_t kMaxTwoSidedPlans = 4;

struct RibbonRow {
  WORD ribbonType;
  WORD monoRibbonKind;  // kAnyMonoKind, or the kind this row of a monochrome ribbon stands for
  std::string_view name;  // as messages show it
  std::array<WORD, kMaxRibbonCodes> codes;  // the printer's ribbon codes; 0 ends the list
  WORD manualChoice;  // the manualRibbon value that chooses this type; 0 when it cannot be chosen
  HeadLines head;
  bool hologramVarnish;  // the sheet's Hologram Varnish button
  PanelPlan oneSided;
  std::array<PanelPlan, kMaxTwoSidedPlans> twoSided;
  WORD twoSidedCount;
  PanelPlan pastTheList;  // two-sided plans beyond twoSidedCount (a record written elsewhere)
};

// The row of a ribbon type; any type past the table gives the row of "no ribbon".
const RibbonRow& RibbonRowOf(WORD ribbonType, WORD monoRibbonKind);
// The plan a job of this row prints: the one-sided plan, a two-sided plan, or the one past the list.
const PanelPlan& PanelPlanOf(const RibbonRow& row, bool twoSided, WORD panelPlan);

// Every row, for lookups by code or manual choice and for tests.
std::span<const RibbonRow> RibbonCatalogue();

}  // namespace card
