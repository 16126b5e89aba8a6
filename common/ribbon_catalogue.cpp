/*
 * Builds, at compile time, the table that says for each ribbon which commands a side writes, which
 * sheet items are allowed and which printer codes or manual choices lead to it. Small constexpr
 * functions assemble it in layers: black forms and steps make sides, sides and sheet flags make
 * plans, plans make rows. A plan is found in two steps, first the row from ribbon type and
 * monochrome kind, then the plan from that row. The row search takes the first match and falls
 * back on the last row, so the order of the table is part of its meaning.
 */
#include "ribbon_catalogue.h"

#include "card_settings.h"
#include "printer_commands.h"

namespace card {
namespace {

using enum PanelStepKind;

// The black panel forms.
constexpr BlackForm WithOption(std::string_view drawn, std::string_view empty, std::string_view withoutOption) {
  // The last member, the command for the clear varnish kind, stays empty here. Only
  // kMonochromeResin fills it, which is why that form is written out member by member.
  return {true, drawn, empty, withoutOption, {}};
}
// `withoutOption` can stay empty because needsBlackPanelOption is false, so the form does not
// depend on the black panel option.
constexpr BlackForm Always(std::string_view drawn, std::string_view empty) { return {false, drawn, empty, {}, {}}; }
// Colour ribbons with overlay: printed in the YMCKO black class, or skipped.
constexpr BlackForm kYmckoBlackWithOption = WithOption(cmd::kPrintBlackYmcko, cmd::kSkipBlackPanel, cmd::kSkipBlackPanel);
// Used on backs that print black without colour. The plans that use it do not allow the black
// panel option on the sheet, so the form must not wait for that option.
constexpr BlackForm kYmckoBlack = Always(cmd::kPrintBlackYmcko, cmd::kSkipBlackPanel);
// Colour ribbons without overlay, and the second black of YMCKOK.
constexpr BlackForm kResinBlackWithOption = WithOption(cmd::kPrintBlackMono, cmd::kSkipBlackPanel, cmd::kSkipBlackPanel);
// For the back of YMCK plan 0, where a white back writes the skip command.
constexpr BlackForm kResinBlackOrSkip = Always(cmd::kPrintBlackMono, cmd::kSkipBlackPanel);
// For the second black of YMCKOK, where a white back feeds the panel instead of skipping it.
constexpr BlackForm kResinBlackOrFeed = Always(cmd::kPrintBlackMono, cmd::kFeedPanel);
// YMCKK and YMCUvK print their black panel even when it is white.
constexpr BlackForm kResinBlackAlwaysWithOption =
    WithOption(cmd::kPrintBlackMono, cmd::kPrintBlackMono, cmd::kPrintBlackMonoEmpty);
// `drawn` and `empty` hold the same command, so a white surface ends its panel exactly as a drawn
// one does.
constexpr BlackForm kResinBlackAlways = Always(cmd::kPrintBlackMono, cmd::kPrintBlackMono);
constexpr BlackForm kKrOBlack = Always(cmd::kPrintBlackKrO, cmd::kPrintBlackKrO);
// Monochrome ribbons print nothing for a white side.
constexpr BlackForm kMonochromeResin{false, cmd::kPrintBlackMono, {}, {}, cmd::kPrintHologramClass};
// `empty` holds no command, so a white side writes nothing. The clear varnish kind needs no
// command of its own here, because `drawn` is already in the hologram class.
constexpr BlackForm kMonochromeHologramClass = Always(cmd::kPrintHologramClass, {});

constexpr PanelStep Black(const BlackForm& form) { return {kBlack, form, {}}; }
constexpr PanelStep Command(std::string_view command) { return {kCommand, {}, command}; }
constexpr PanelStep kColor{kColorSet, {}, {}};
constexpr PanelStep kDye{kDyeBlack, {}, {}};
constexpr PanelStep kOverlayFront{kFrontOverlay, {}, {}};
constexpr PanelStep kOverlayBack{kBackOverlay, {}, {}};
constexpr PanelStep kFeed = Command(cmd::kFeedPanel);

// Braces in a call such as Side({kColor}, ...) become a PanelSteps, and {} gives a side with count
// 0. At most kMaxPanelSteps (4) steps fit: a fifth would index past the array, which stops a
// constant from compiling.
constexpr SideSequence Side(PanelSteps steps, bool redirectsBlack, bool wholeSideToBlack) {
  return {steps, redirectsBlack, wholeSideToBlack};
}
constexpr SideSequence kNoPanels{};

constexpr SheetFlags Sheet(bool frontOverlay, bool backOverlay, bool blackPanel, bool monoConversion) {
  return {frontOverlay, backOverlay, blackPanel, monoConversion};
}

// Front and back get the same sequence, so reading `back` of a one-sided plan gives the front's
// panels. unfinishedCard stays empty, since no back page is expected.
constexpr PanelPlan OneSided(std::string_view text, SideSequence side, SheetFlags sheet) {
  return {text, cmd::kJobOneSided, side, side, {}, sheet};
}
// Gives the plan the common two-sided job line. YmckoBlackBack is the one builder that sets
// another afterwards.
constexpr PanelPlan TwoSided(std::string_view text, SideSequence front, SideSequence back, SheetFlags sheet) {
  return {text, cmd::kJobTwoSidedOther, front, back, {}, sheet};
}
// A plan that prints the same on both sides, each side with its own overlay.
constexpr SideSequence WithOverlay(SideSequence side, PanelStep overlay) {
  // Appends at index `count`: kYmckoFull has two steps, so the overlay lands in steps[2] and count
  // becomes 3. `side` is a copy, so the shared constant keeps its two steps. The side passed in
  // must have room for one more.
  side.steps.steps[side.steps.count++] = overlay;
  return side;
}

// YMCKO and YMCKUv share their panels.
constexpr SideSequence kColorOnly = Side({kColor}, false, false);
// The overlay is left out because it differs between front and back; WithOverlay adds it last,
// after colour and black.
constexpr SideSequence kYmckoFull = Side({kColor, Black(kYmckoBlackWithOption)}, true, false);
constexpr PanelPlan YmckoOneSided(std::string_view text) {
  return OneSided(text, WithOverlay(kYmckoFull, kOverlayFront), Sheet(true, false, true, false));
}
// Plan 0: the back prints black, then the card turns for the front's overlay.
constexpr PanelPlan YmckoBlackBack(std::string_view text, std::string_view jobLine) {
  // The front writes only colour here, and its overlay is the last step of the back sequence. The
  // turn must stand between black and overlay, or the overlay would go on the side that has just
  // been printed black.
  PanelPlan plan = TwoSided(text, kColorOnly,
                            Side({Black(kYmckoBlack), Command(cmd::kTurnCard), kOverlayFront}, false, true),
                            Sheet(true, false, false, true));
  // YMCKO passes a job line of its own for this plan; YMCKUv passes the one TwoSided has already
  // set.
  plan.jobLine = jobLine;
  // Without a back page the back sequence does not run, and the front's overlay would be lost with
  // it. These steps supply that overlay, without a turn.
  plan.unfinishedCard = {Command(cmd::kBlackImageReset), kOverlayFront};
  return plan;
}
// Both sides print the full set, so the sheet allows both overlay areas and the black panel option
// that kYmckoBlackWithOption asks for.
constexpr PanelPlan YmckoBothSides(std::string_view text) {
  return TwoSided(text, WithOverlay(kYmckoFull, kOverlayFront), WithOverlay(kYmckoFull, kOverlayBack),
                  Sheet(true, true, true, false));
}
// The overlay follows the black on the same side, so this plan needs neither a turn nor steps for
// an unfinished card. The front gets no overlay.
constexpr PanelPlan YmckoBlackOverlayBack(std::string_view text) {
  return TwoSided(text, kColorOnly, Side({Black(kYmckoBlack), kOverlayBack}, false, true),
                  Sheet(false, true, false, true));
}
// Stands for YMCKO and YMCKUv plans from 3 up. It has the steps of plan 2, but the whole back is
// not converted to black. The text is empty because PanelPlans lists only the entries of twoSided.
constexpr PanelPlan kYmckoPastTheList = TwoSided(
    {}, kColorOnly, Side({Black(kYmckoBlack), kOverlayBack}, false, false), Sheet(true, true, false, false));

// YMCKK and YMCUvK share their panels.
constexpr SideSequence kYmckkFront = Side({kColor, Black(kResinBlackAlwaysWithOption)}, true, false);
// Ends with a feed, unlike kYmckkFront. YmckkBlackBack uses the form without the feed, because
// there the back prints a further black panel.
constexpr SideSequence kYmckkFrontFed = Side({kColor, Black(kResinBlackAlwaysWithOption), kFeed}, true, false);
constexpr PanelPlan YmckkOneSided(std::string_view text) {
  return OneSided(text, kYmckkFrontFed, Sheet(false, false, true, false));
}
constexpr PanelPlan YmckkBlackBack(std::string_view text) {
  return TwoSided(text, kYmckkFront, Side({Black(kResinBlackAlways)}, false, true), Sheet(false, false, true, true));
}
constexpr PanelPlan YmckkBothSides(std::string_view text) {
  return TwoSided(text, kYmckkFrontFed, kYmckkFrontFed, Sheet(false, false, true, false));
}
// For plans from 2 up: the steps of kYmckkFrontFed, but black drawing is not sent to the black
// surface.
constexpr SideSequence kYmckkUnredirected = Side({kColor, Black(kResinBlackAlwaysWithOption), kFeed}, false, false);
constexpr PanelPlan kYmckkPastTheList =
    TwoSided({}, kYmckkUnredirected, kYmckkUnredirected, Sheet(false, false, true, false));

// YMCK.
constexpr SideSequence kYmckFull = Side({kColor, Black(kResinBlackWithOption)}, true, false);
// Appears twice in the table, as YMCK plan 1 and as the plan for every number past the list.
constexpr PanelPlan kYmckBothSides = TwoSided("Front YMCK, Back YMCK", kYmckFull, kYmckFull, Sheet(false, false, true, false));

// YMCKOK.
constexpr SideSequence kYmckokFull =
    Side({kColor, Black(kYmckoBlackWithOption), kOverlayFront, kFeed}, true, false);
// Takes the last K panel of the ribbon for the back, or feeds it when the back is white. The sides
// of this ribbon that leave that K unused end with kFeed instead.
constexpr SideSequence kYmckokSecondBlack = Side({Black(kResinBlackOrFeed)}, false, true);

// The monochrome ribbons: one black panel on every side, from the whole side.
constexpr SideSequence Monochrome(const BlackForm& form) { return Side({Black(form)}, false, true); }
constexpr PanelPlan MonochromeOneSided(std::string_view text, const BlackForm& form, SheetFlags sheet) {
  return OneSided(text, Monochrome(form), sheet);
}
constexpr PanelPlan MonochromeTwoSided(std::string_view text, const BlackForm& form, SheetFlags sheet) {
  return TwoSided(text, Monochrome(form), Monochrome(form), sheet);
}

constexpr SheetFlags kNothingAllowed{};
constexpr SheetFlags kMonoConversionOnly = Sheet(false, false, false, true);
constexpr HeadLines Head(bool color, bool resin, bool dyeBlack, bool hologram, bool overlay) {
  return {color, resin, dyeBlack, hologram, overlay};
}
constexpr HeadLines kNoHead{};
constexpr HeadLines kColorHead = Head(true, true, false, false, false);
constexpr HeadLines kColorOverlayHead = Head(true, true, false, false, true);
constexpr HeadLines kResinHead = Head(false, true, false, false, false);
// Clear varnish rows carry this line too, as their panels are printed in the hologram class.
constexpr HeadLines kHologramHead = Head(false, false, false, true, false);

constexpr PanelPlan kKResinOneSided = MonochromeOneSided("Front K", kMonochromeResin, kMonoConversionOnly);
constexpr PanelPlan kKResinTwoSided = MonochromeTwoSided("Front and Back K", kMonochromeResin, kMonoConversionOnly);
constexpr PanelPlan kScratchOffOneSided = MonochromeOneSided("Front Scratch Off", kMonochromeResin, kNothingAllowed);
constexpr PanelPlan kScratchOffTwoSided =
    MonochromeTwoSided("Front and Back Scratch Off", kMonochromeResin, kNothingAllowed);
constexpr PanelPlan kHologramOneSided =
    MonochromeOneSided("Front Hologram", kMonochromeHologramClass, kNothingAllowed);
constexpr PanelPlan kHologramTwoSided =
    MonochromeTwoSided("Front and Back Hologram", kMonochromeHologramClass, kNothingAllowed);
// Clear varnish takes the overlay areas on the sides it prints.
constexpr PanelPlan kClearVarnishOneSided =
    MonochromeOneSided("Front Clear Varnish", kMonochromeHologramClass, Sheet(true, false, false, false));
constexpr PanelPlan kClearVarnishTwoSided =
    MonochromeTwoSided("Front and Back Clear Varnish", kMonochromeHologramClass, Sheet(true, true, false, false));
// A monochrome ribbon of a kind the table does not know prints nothing.
constexpr PanelPlan kUnknownKindOneSided = OneSided("Front K", Side({}, false, true), kNothingAllowed);
constexpr PanelPlan kUnknownKindTwoSided =
    TwoSided("Front and Back K", Side({}, false, true), Side({}, false, true), kNothingAllowed);

constexpr PanelPlan kKrOOneSided =
    OneSided("Front KrO", Side({Black(kKrOBlack), kOverlayFront}, false, true), Sheet(true, false, false, true));
constexpr PanelPlan kKrOTwoSided =
    TwoSided("Front KrO, Back KrO", Side({Black(kKrOBlack), kOverlayFront}, false, true),
             Side({Black(kKrOBlack), kOverlayBack}, false, true), Sheet(true, true, false, true));
constexpr PanelPlan kKdOTwoSided = TwoSided("Front KdO, Back KdO", Side({kDye, kOverlayFront}, false, false),
                                            Side({kDye, kOverlayBack}, false, false), Sheet(true, true, false, false));
constexpr PanelPlan kYmcTwoSided = TwoSided("Front YMC, Back YMC", kColorOnly, kColorOnly, kNothingAllowed);
constexpr PanelPlan kKdTwoSided =
    TwoSided("Front and Back Thermal", Side({kDye}, false, false), Side({kDye}, false, false), kNothingAllowed);
constexpr PanelPlan kNoneTwoSided = TwoSided("None", kNoPanels, kNoPanels, kNothingAllowed);

// The front has no closing feed, unlike kYmckokFull, because the back takes the last K panel.
constexpr PanelPlan kYmckokBlackBack = TwoSided("Front YMCKO, Back K",
                                                Side({kColor, Black(kYmckoBlackWithOption), kOverlayFront}, true, false),
                                                kYmckokSecondBlack, Sheet(true, false, true, true));
// The front uses YMC and the back uses K and O; the feed passes the last K, which neither side
// prints.
constexpr PanelPlan kYmckokBlackOverlayBack =
    TwoSided("Front YMC, Back KO", kColorOnly, Side({Black(kYmckoBlack), kOverlayBack, kFeed}, false, true),
             Sheet(false, true, false, true));
// Each side works through a whole YMCKOK set: colour, black and overlay are printed and the last K
// is fed.
constexpr PanelPlan kYmckokBothSides =
    TwoSided("Front YMCKO, Back YMCKO", kYmckokFull,
             Side({kColor, Black(kYmckoBlackWithOption), kOverlayBack, kFeed}, true, false),
             Sheet(true, true, true, false));
// Plan 3 prints the front overlay without its areas.
constexpr PanelPlan kYmckokNoOverlayAreas =
    TwoSided("Front YMCK, Back K",
             Side({kColor, Black(kYmckoBlackWithOption), Command(cmd::kOverlayNoAreasYmckok)}, true, false),
             kYmckokSecondBlack, Sheet(false, false, true, true));
// For plans from 4 up: neither side writes a panel command, though the front still redirects its
// black and the back is still converted.
constexpr PanelPlan kYmckokPastTheList =
    TwoSided({}, Side({}, true, false), Side({}, false, true), Sheet(false, false, true, false));

// A plan's number is its position in `twoSided`, so inserting one in the middle renumbers those
// after it. At most kMaxTwoSidedPlans (4) fit, and YMCKOK uses all of them. The row gets
// kAnyMonoKind, so it is matched by ribbon type alone.
constexpr RibbonRow Row(WORD type, std::string_view name, std::array<WORD, kMaxRibbonCodes> codes, WORD manual,
                        HeadLines head, PanelPlan oneSided, std::initializer_list<PanelPlan> twoSided,
                        PanelPlan pastTheList) {
  RibbonRow row{type, kAnyMonoKind, name, codes, manual, head, false, oneSided, {}, 0, pastTheList};
  for (const PanelPlan& plan : twoSided) row.twoSided[row.twoSidedCount++] = plan;
  return row;
}
// Rows whose only two-sided plan also stands for the plans past it.
constexpr RibbonRow Row(WORD type, std::string_view name, std::array<WORD, kMaxRibbonCodes> codes, WORD manual,
                        HeadLines head, PanelPlan oneSided, PanelPlan twoSided) {
  // The inner braces make a list of one and so choose the general form above. For KrO, plan 0
  // comes from the list and plan 2 from pastTheList, and both print the same.
  return Row(type, name, codes, manual, head, oneSided, {twoSided}, twoSided);
}
// Every kind shares printer code 1 and one name, so a lookup by code gives kRibbonMono whichever
// of these rows it meets first. Manual choice 0 keeps them out of the manual choices.
constexpr RibbonRow MonochromeKind(WORD kind, HeadLines head, PanelPlan oneSided, PanelPlan twoSided) {
  RibbonRow row = Row(kRibbonMono, "Unknown Monochrome", {1}, 0, head, oneSided, twoSided);
  row.monoRibbonKind = kind;
  return row;
}
// Changes and returns a copy, so it can wrap the result of Row or of MonochromeKind inside the
// table.
constexpr RibbonRow WithHologramVarnish(RibbonRow row) {
  row.hologramVarnish = true;
  return row;
}

// Two order rules hold. The monochrome row with kAnyMonoKind must follow the rows of the known
// kinds, or it would match before them. The "None" row must stay last, because RibbonRowOf returns
// the last row when nothing matches. A printer code or a nonzero manual choice may belong to one
// type only, since those lookups also stop at the first match.
constexpr RibbonRow kCatalogue[] = {
    Row(kRibbonYMCKO, "YMCKO", {2, 14}, 3, kColorOverlayHead, YmckoOneSided("Front YMCKO"),
        {YmckoBlackBack("Front YMCO, Back K", cmd::kJobTwoSidedYmckoPlan0), YmckoBothSides("Front YMCKO, Back YMCKO"),
         YmckoBlackOverlayBack("Front YMC, Back KO")},
        kYmckoPastTheList),
    Row(kRibbonKResin, "Kresin", {7, 8, 9, 10, 11, 12, 13}, 5, kResinHead, kKResinOneSided, kKResinTwoSided),
    Row(kRibbonKdO, "KdO", {16}, 8, Head(false, false, true, false, true),
        OneSided("Front KdO", Side({kDye, kOverlayFront}, false, false), Sheet(true, false, false, false)),
        kKdOTwoSided),
    Row(kRibbonKrO, "KrO", {17}, 9, Head(false, true, false, false, true), kKrOOneSided, kKrOTwoSided),
    WithHologramVarnish(
        Row(kRibbonHologram, "Hologram", {19, 20}, 10, kHologramHead, kHologramOneSided, kHologramTwoSided)),
    Row(kRibbonYMC, "YMC", {6}, 7, Head(true, false, false, false, false), OneSided("Front YMC", kColorOnly, kNothingAllowed), kYmcTwoSided),
    Row(kRibbonYMCK, "YMCK", {3, 15}, 6, kColorHead, OneSided("Front YMCK", kYmckFull, Sheet(false, false, true, false)),
        {TwoSided("Front YMC, Back K", kColorOnly, Side({Black(kResinBlackOrSkip)}, false, true),
                  kMonoConversionOnly),
         kYmckBothSides},
        kYmckBothSides),
    Row(kRibbonYMCKK, "YMCKK", {4}, 2, kColorHead, YmckkOneSided("Front YMCK"),
        {YmckkBlackBack("Front YMCK, Back K"), YmckkBothSides("Front YMCK, Back YMCK")}, kYmckkPastTheList),
    Row(kRibbonYMCKOK, "YMCKOK", {5}, 1, kColorOverlayHead,
        OneSided("Front YMCKO", kYmckokFull, Sheet(true, false, true, false)),
        {kYmckokBlackBack, kYmckokBlackOverlayBack, kYmckokBothSides, kYmckokNoOverlayAreas}, kYmckokPastTheList),
    Row(kRibbonClearVarnish, "Clear Varnish", {21}, 0, kHologramHead, kClearVarnishOneSided, kClearVarnishTwoSided),
    Row(kRibbonScratchOff, "Scratch Off", {18}, 0, kNoHead, kScratchOffOneSided, kScratchOffTwoSided),
    Row(kRibbonYMCKUv, "YMCKUv", {22, 25}, 0, kColorOverlayHead, YmckoOneSided("Print YMCKUv"),
        {YmckoBlackBack("Front YMCUv, Back K", cmd::kJobTwoSidedOther), YmckoBothSides("Front YMCKUv, Back YMCKUv"),
         YmckoBlackOverlayBack("Front YMC, Back KUv")},
        kYmckoPastTheList),
    Row(kRibbonYMCUvK, "YMCUvK", {23, 24, 26, 27}, 4, kColorOverlayHead, YmckkOneSided("Print YMCUvK"),
        {YmckkBlackBack("Front YMCUv, Back K"), YmckkBothSides("Front YMCUv, Back YMCUv")}, kYmckkPastTheList),
    Row(kRibbonKd, "Kd", {28}, 0, Head(false, false, true, false, false),
        OneSided("Front Thermal", Side({kDye}, false, false), kNothingAllowed), kKdTwoSided),
    // The printer reports a monochrome ribbon without its kind; the record's monoRibbonKind tells it.
    MonochromeKind(kMonoKResin, kResinHead, kKResinOneSided, kKResinTwoSided),
    MonochromeKind(kMonoScratchOff, kResinHead, kScratchOffOneSided, kScratchOffTwoSided),
    MonochromeKind(kMonoClearVarnish, kHologramHead, kClearVarnishOneSided, kClearVarnishTwoSided),
    WithHologramVarnish(MonochromeKind(kMonoHologram, kHologramHead, kHologramOneSided, kHologramTwoSided)),
    MonochromeKind(kAnyMonoKind, kNoHead, kUnknownKindOneSided, kUnknownKindTwoSided),
    Row(kRibbonNone, "None", {}, 0, kNoHead, OneSided("None", kNoPanels, kNothingAllowed), kNoneTwoSided),
};

}  // namespace

// The span views a constant with static lifetime, so rows, plans and texts reached through it stay
// valid for the whole run.
std::span<const RibbonRow> RibbonCatalogue() { return kCatalogue; }

// The kind decides only between rows that name one. For YMCKO any kind gives the same row, while
// kRibbonMono with an unlisted kind passes the four named rows and takes the kAnyMonoKind row.
const RibbonRow& RibbonRowOf(WORD ribbonType, WORD monoRibbonKind) {
  for (const RibbonRow& row : kCatalogue)
    if (row.ribbonType == ribbonType && (row.monoRibbonKind == kAnyMonoKind || row.monoRibbonKind == monoRibbonKind))
      return row;
  // This row's ribbonType is kRibbonNone, not the type that was asked for.
  return kCatalogue[std::size(kCatalogue) - 1];
}

// A one-sided job ignores panelPlan, so a number left over from a two-sided setting does no harm.
// YMCKO has twoSidedCount 3: plans 0 to 2 come from the list, and 3 gives pastTheList.
const PanelPlan& PanelPlanOf(const RibbonRow& row, bool twoSided, WORD panelPlan) {
  if (!twoSided) return row.oneSided;
  if (panelPlan < row.twoSidedCount) return row.twoSided[panelPlan];
  return row.pastTheList;
}

}  // namespace card
