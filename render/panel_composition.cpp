#include "render/panel_composition.h"

#include "common/card_settings.h"
#include "common/printer_commands.h"

namespace render {
namespace {

using namespace card;

struct Composer {
  const PanelWriter& w;
  const SideKind& side;

  void C() const { w.colorSet(w.context); }
  void KD() const { w.dyeBlack(w.context); }
  bool K() const { return w.black(w.context); }
  void O(bool front) const { w.overlay(w.context, front); }
  void Rec(std::string_view command) const { w.recorded(w.context, command); }
  void OwnOverlay() const { O(side.front); }

  // The black panel, printed with `print` when drawn and skipped when white.
  void BlackOrSkip(std::string_view print, std::string_view skip) const { Rec(K() ? print : skip); }
  // As above, but only with the black panel option; without it the panel is skipped.
  void OptionalBlack(std::string_view print) const {
    if (side.blackPanel)
      BlackOrSkip(print, cmd::kSkipBlackPanel);
    else
      Rec(cmd::kSkipBlackPanel);
  }
  void K10() const { OptionalBlack(cmd::kPrintBlackYmcko); }
  void K10u() const { BlackOrSkip(cmd::kPrintBlackYmcko, cmd::kSkipBlackPanel); }

  void Ymcko() const {
    const WORD plan = side.panelPlan;
    if (!side.twoSided || plan == 1) {
      C();
      K10();
      OwnOverlay();
    } else if (side.front) {
      C();
    } else if (plan == 0) {
      K10u();
      Rec(cmd::kTurnCard);
      O(true);
    } else {
      K10u();
      O(false);
    }
  }

  void Ymck() const {
    if (side.twoSided && side.panelPlan == 0) {
      if (side.front)
        C();
      else
        BlackOrSkip(cmd::kPrintBlackMono, cmd::kSkipBlackPanel);
      return;
    }
    C();
    OptionalBlack(cmd::kPrintBlackMono);
  }

  void YmckkFront() const {
    C();
    if (side.blackPanel) {
      K();
      Rec(cmd::kPrintBlackMono);
    } else {
      Rec(cmd::kPrintBlackMonoEmpty);
    }
  }

  void Ymckk() const {
    if (side.twoSided && side.panelPlan == 0) {
      if (side.front) {
        YmckkFront();
      } else {
        K();
        Rec(cmd::kPrintBlackMono);
      }
      return;
    }
    YmckkFront();
    Rec(cmd::kFeedPanel);
  }

  void SecondBlack() const { BlackOrSkip(cmd::kPrintBlackMono, cmd::kFeedPanel); }

  void Ymckok() const {
    const WORD plan = side.panelPlan;
    if (!side.twoSided || plan == 2) {
      C();
      K10();
      OwnOverlay();
      Rec(cmd::kFeedPanel);
      return;
    }
    switch (plan) {
      case 0:
        if (side.front) {
          C();
          K10();
          O(true);
        } else {
          SecondBlack();
        }
        break;
      case 1:
        if (side.front) {
          C();
        } else {
          K10u();
          O(false);
          Rec(cmd::kFeedPanel);
        }
        break;
      case 3:
        if (side.front) {
          C();
          K10();
          Rec(cmd::kOverlayNoAreasYmckok);
        } else {
          SecondBlack();
        }
        break;
      default:
        break;  // no such plan: the side prints nothing
    }
  }

  void Monochrome(bool hologramClass) const {
    if (K()) Rec(hologramClass ? cmd::kPrintHologramClass : cmd::kPrintBlackMono);
  }

  void Compose() const {
    switch (side.ribbonType) {
      case kRibbonYMCKO: case kRibbonYMCKUv: Ymcko(); break;
      case kRibbonYMC: C(); break;
      case kRibbonYMCK: Ymck(); break;
      case kRibbonYMCKK: case kRibbonYMCUvK: Ymckk(); break;
      case kRibbonYMCKOK: Ymckok(); break;
      case kRibbonKdO:
        KD();
        OwnOverlay();
        break;
      case kRibbonKd: KD(); break;
      case kRibbonKrO:
        K();
        Rec(cmd::kPrintBlackKrO);
        OwnOverlay();
        break;
      case kRibbonKResin: case kRibbonHologram: case kRibbonClearVarnish: case kRibbonScratchOff:
        Monochrome(side.ribbonType == kRibbonHologram || side.ribbonType == kRibbonClearVarnish ||
                   side.monoRibbonKind == kMonoClearVarnish);
        break;
      case kRibbonMono:
        if (side.monoRibbonKind <= kMonoHologram)
          Monochrome(side.monoRibbonKind == kMonoClearVarnish || side.monoRibbonKind == kMonoHologram);
        break;
      default:
        break;  // no ribbon: nothing to print
    }
  }
};

}  // namespace

void ComposePanels(const PanelWriter& writer, const SideKind& side) { Composer{writer, side}.Compose(); }

}  // namespace render
