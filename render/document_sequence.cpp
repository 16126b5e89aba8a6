/*
 * Turns document and page calls into the printer's command stream. StartDocument gets the output
 * buffer; StartPage resets the card's state and, at the first page, settles the job against the
 * ribbon; SendPage writes the header once, then the side; EndDocument finishes an open card and
 * frees the buffer. docStarted and pageStarted enforce this order, and pageCount, raised in
 * StartPage, tells front from back. Output sent through WriteRecorded can be repeated by
 * ReplayCard, while the header is written directly.
 */
#include "render/document_sequence.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/printer_commands.h"
#include "common/ribbon_tables.h"
#include "common/settings_rules.h"
#include "render/black_extraction.h"
#include "render/image_encoders.h"
#include "render/job_header.h"
#include "render/magnetic_block.h"
#include "render/overlay_output.h"
#include "render/panel_composition.h"
#include "render/panel_output.h"
#include "render/panel_plan.h"
#include "render/platform_seams.h"
#include "render/stream_writer.h"
#include "win/errors.h"

namespace render {

using namespace card;

namespace {

void SetError(DWORD error) {
  if (Seams().setLastError) Seams().setLastError(error);
}

bool HasCopies(const CardPdev& p) { return p.devmode.dmCopies > 1; }
// Valid once StartPage has raised the count: with two sides, page 1 is a front and page 2 its
// back.
bool IsBackPage(const CardPdev& p) { return TwoSided(p) && p.pageCount % 2 == 0; }
bool CurrentIsFront(const CardPdev& p) { return IsFrontPage(TwoSided(p), p.pageCount); }

SideContext SideOf(CardPdev& p, const Canvas* canvas, BYTE* scratch) {
  const bool front = CurrentIsFront(p);
  return SideContext{p, canvas, scratch, front, IsRotatedSide(p.settings.rotate180, TwoSided(p), front)};
}

// The callbacks capture nothing and get the side back through context, so the side must outlive
// the writer.
PanelWriter WriterOf(SideContext& side) {
  PanelWriter w{};
  w.context = &side;
  w.colorSet = [](void* c) { OutputColorSet(*static_cast<SideContext*>(c)); };
  w.dyeBlack = [](void* c) { OutputDyeBlack(*static_cast<SideContext*>(c)); };
  w.black = [](void* c) { return OutputBlack(*static_cast<SideContext*>(c)); };
  w.overlay = [](void* c, bool front) { OutputOverlay(*static_cast<SideContext*>(c), front); };
  w.recorded = [](void* c, std::string_view text) { WriteRecorded(static_cast<SideContext*>(c)->pdev, text); };
  return w;
}

SideKind KindOf(const CardPdev& p, const SideContext& side) {
  const CardSettings& s = p.settings;
  return SideKind{s.ribbonType, s.panelPlan, s.monoRibbonKind, s.blackPanel != 0, TwoSided(p), side.front};
}

bool SettleJob(CardSettings& s, const RibbonInfo& ribbon) {
  s.ribbonType = RibbonTypeOfCode(static_cast<WORD>(ribbon.code));
  // Tested on the mode as the caller gave it, before EffectivePrintingMode may change it below; in
  // another mode the job goes on without a ribbon.
  if (s.printingMode == kPrintOnly && s.ribbonType == kRibbonNone) return false;
  s.modelClass = ModelClassOf(ribbon.model);
  const RuleContext context{ribbon.model};
  LimitSidesToModel(s, context);
  NormalizeRotation(s);
  LimitPanelPlan(s);
  s.printingMode = EffectivePrintingMode(s.encoder.present, s.printingMode);
  return true;
}

void WriteJobHeader(CardPdev& p) {
  CardSettings& s = p.settings;
  WriteDirect(p, cmd::kMaster);
  WriteDirect(p, JobLine(s));
  WriteDirect(p, cmd::kSxy);
  // StartPage skips SettleJob for a ribbon chosen by hand, so its type is set here, before
  // WriteSide reads it.
  if (s.manualRibbon != 0) s.ribbonType = RibbonTypeOfManual(s.manualRibbon);
  const std::string head = HeadAdjustments(s);
  // Sends one line per write, each with its return: "A\rB\r" goes out as "A\r" and then "B\r". The
  // last line must end in a return too, as each step relies on finding one.
  for (std::size_t at = 0; at < head.size();) {
    const std::size_t end = head.find('\r', at);
    WriteDirect(p, std::string_view(head).substr(at, end - at + 1));
    at = end + 1;
  }
}

bool WriteSide(CardPdev& p, const Canvas* canvas) {
  const CardSettings& s = p.settings;
  // With copies, the back leaves out the magnetic block and slot 0, which the front page has
  // already been through.
  const bool replayedBack = HasCopies(p) && IsBackPage(p);
  if (!replayedBack) MagneticBlock(p);
  // Encoding alone needs no panels, so this returns before any scratch memory is taken.
  if (s.printingMode == kEncodeOnly) return true;
  const RleScratch scratch = AllocateRleScratch();
  if (!scratch) {
    SetError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  // The side borrows the scratch memory, so scratch has to live until ComposePanels is done.
  SideContext side = SideOf(p, canvas, scratch.get());
  if (canvas && s.blackPanel == kBlackPanelAlways &&
      RedirectsBlack(s.ribbonType, TwoSided(p), s.panelPlan, side.front)) {
    ImageLockScope lock;
    // Has to come before ComposePanels, whose callbacks encode the dots as they then stand.
    ExtractBlack(*canvas);
  }
  if (!replayedBack) WriteSlot(p, 0, false);
  ComposePanels(WriterOf(side), KindOf(p, side));
  // A front with a back to follow stays in the printer: for a two-sided card page 1 writes no
  // eject and page 2 does.
  if (!(TwoSided(p) && side.front)) WriteRecorded(p, cmd::kEjectCard);
  return true;
}

// All bits set is white on both surfaces. Rows are stepped by their delta, which may be larger
// than the dots of a row.
void FillWhite(const Canvas& c) {
  for (int y = 0; y < c.height; ++y) {
    std::memset(c.colorBits + static_cast<std::ptrdiff_t>(y) * c.colorDelta, 0xFF, static_cast<std::size_t>(c.width) * 3);
    std::memset(c.blackBits + static_cast<std::ptrdiff_t>(y) * c.blackDelta, 0xFF, static_cast<std::size_t>(c.width) / 8);
  }
}

}  // namespace

bool StartDocument(CardPdev& p) {
  // Without the output buffer no image could be encoded; refuse the document now rather than print
  // a card with missing panels.
  if (!p.outputBuffer) p.outputBuffer = static_cast<BYTE*>(std::calloc(1, kOutputBufferSize));
  if (!p.outputBuffer) {
    SetError(ERROR_OUTOFMEMORY);
    return false;
  }
  p.outputLength = 0;
  p.docStarted = 1;
  p.pageCount = 0;
  return true;
}

bool StartPage(CardPdev& p, const Canvas* canvas) {
  if (!p.docStarted) {
    SetError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // A back page of a card with copies keeps what the front recorded, so the replay covers both.
  if (!(HasCopies(p) && TwoSided(p) && p.pageCount % 2 == 1)) {
    ClearCapturedTracks(p.settings);
    for (int slot = 0; slot < kCommandSlots; ++slot) EmptySlot(p, slot);
    ClearReplay(p);
  }
  if (p.pageCount == 0) {
    CardSettings& s = p.settings;
    // A card that is only encoded has no second side, so its pages must not be paired as front and
    // back.
    if (s.printingMode == kEncodeOnly && s.printBothSides) s.printBothSides = 0;
    if (s.manualRibbon == 0) {
      const RibbonInfo ribbon = Seams().readRibbon ? Seams().readRibbon() : RibbonInfo{};
      if (!SettleJob(s, ribbon)) {
        SetError(ERROR_INVALID_PRINTER_STATE);
        // The page is neither started nor counted at this point, so SendPage refuses it and the
        // next StartPage settles the job afresh.
        return false;
      }
    }
  }
  p.pageStarted = 1;
  p.rlePos = 0;
  p.rleMark = 0;
  // Tested before the count goes up: a count of 1 means the front is done, so this page is its
  // back and the card is turned first.
  if (TwoSided(p) && p.pageCount % 2 == 1) WriteRecorded(p, cmd::kTurnCard);
  ++p.pageCount;
  if (canvas) FillWhite(*canvas);
  return true;
}

bool SendPage(CardPdev& p, const Canvas* canvas) {
  if (!p.docStarted || !p.pageStarted) {
    SetError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (p.pageCount <= 1) WriteJobHeader(p);
  // A side without its panels is no card: it is not replayed, and the page fails.
  const bool written = WriteSide(p, canvas);
  // Copies wait until the card is complete: after each page with one side, after pages 2, 4 and so
  // on with two.
  if (written && HasCopies(p) && (!TwoSided(p) || p.pageCount % 2 == 0)) ReplayCard(p);
  // Cleared after a failure as well, so each SendPage needs its own StartPage.
  p.pageStarted = 0;
  return written;
}

bool EndDocument(CardPdev& p) {
  if (!p.docStarted) {
    // The buffer is released even when no document is open; free accepts null.
    std::free(p.outputBuffer);
    p.outputBuffer = nullptr;
    SetError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // An odd count means a front without its back: of three pages, the third opens a second card.
  if (TwoSided(p) && p.pageCount % 2 == 1) {
    // The last card has no back page: finish it as its back would have.
    SideContext side{p, nullptr, nullptr, true, false};
    FinishUnfinishedCard(WriterOf(side), KindOf(p, side));
    WriteRecorded(p, cmd::kEjectCard);
    if (HasCopies(p)) ReplayCard(p);
  }
  p.docStarted = 0;
  // An aborted document ends inside its page; that page must not carry into the next document.
  p.pageStarted = 0;
  std::free(p.outputBuffer);
  p.outputBuffer = nullptr;
  p.outputLength = 0;
  return true;
}

}  // namespace render
