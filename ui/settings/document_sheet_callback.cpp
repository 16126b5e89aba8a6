// What the document sheet does as the user works its items.
#include <algorithm>
#include <cstring>

#include "common/ribbon_tables.h"
#include "common/settings_rules.h"
#include "ui/process_state.h"
#include "ui/settings/document_sheet_state.h"
#include "ui/tools/about_dialog.h"
#include "win/dialog.h"

namespace cardprops {
namespace {

// The flag marks the item for redrawing; the property sheet looks for it when the callback returns
// CPSUICB_ACTION_OPTIF_CHANGED.
void Changed(OPTITEM& item) { item.Flags |= OPTIF_CHANGED; }

// A manual choice is stored one higher than its list index, because 0 in manualRibbon means that
// the ribbon is not chosen by hand: the first entry is stored as 1. Otherwise the index itself is
// the mono ribbon's kind.
void RibbonChanged(SheetPage* page, LONG sel) {
  card::CardSettings& s = *SheetState().currentPrivate;
  if (s.manualRibbon != 0) {
    s.manualRibbon = static_cast<WORD>(sel + 1);
    s.ribbonType = card::RibbonTypeOfManual(s.manualRibbon);
  } else {
    s.monoRibbonKind = static_cast<WORD>(sel);
  }
  // The plans come first, since rebuilding them may change the record's panel plan before the
  // enable rules read the record.
  RebuildPanelPlans(page);
  ApplyEnableRules(page);
}

// The plan list and the permitted rotations both depend on printBothSides, so it is stored first.
// NormalizeRotation may then change rotate180, which is why the rotation item is set from the
// record again and marked as changed.
void BothSidesChanged(SheetPage* page, LONG sel) {
  card::CardSettings& s = *SheetState().currentPrivate;
  s.printBothSides = sel != 0 ? 1 : 0;
  RebuildPanelPlans(page);
  card::NormalizeRotation(s);
  page->types[kItemRotation].Count = s.printBothSides != 0 ? 4 : 2;
  page->items[kItemRotation].Sel = s.rotate180;
  Changed(page->items[kItemRotation]);
  ApplyEnableRules(page);
}

// Choices go straight into the record, so dialogs opened from the sheet already see them.
// Orientation, mono conversion and the black bitmap have no case here and reach the record only
// through Apply.
void SelectionChanged(SheetPage* page, OPTITEM* item) {
  card::CardSettings& s = *SheetState().currentPrivate;
  LONG sel = item->Sel;
  switch (item->UserItemID) {
    case kItemRibbon: RibbonChanged(page, sel); break;
    case kItemBlackPanel:
      s.blackPanel = static_cast<WORD>(sel);
      ApplyEnableRules(page);
      break;
    case kItemFrontAndBack:
      s.panelPlan = static_cast<WORD>(sel);
      ApplyEnableRules(page);
      break;
    case kItemBothSides: BothSidesChanged(page, sel); break;
    case kItemRotation: s.rotate180 = static_cast<WORD>(sel); break;
    case kItemCopies:
      // Fewer than one copy is stored, and shown, as one.
      SheetState().current->dmCopies = static_cast<SHORT>(std::max<LONG>(sel, 1));
      // The item is corrected along with the record, so the sheet does not go on showing 0 while 1
      // is stored.
      if (sel < 1) {
        item->Sel = 1;
        Changed(*item);
      }
      break;
    case kItemPrintingMode: s.printingMode = static_cast<WORD>(sel); break;
    default: break;
  }
}

// Ribbon and copies are not read here, because SelectionChanged has already stored them.
void Apply(SheetPage* page) {
  DocumentSheetState& state = SheetState();
  card::CardSettings& s = *state.currentPrivate;
  const OPTITEM* items = page->items;
  // The list counts from 0 while DMORIENT_PORTRAIT is 1 and DMORIENT_LANDSCAPE is 2, hence the
  // added one.
  state.current->dmOrientation = static_cast<SHORT>(items[kItemOrientation].Sel + 1);
  s.rotate180 = static_cast<WORD>(items[kItemRotation].Sel);
  s.printBothSides = static_cast<WORD>(items[kItemBothSides].Sel);
  s.panelPlan = static_cast<WORD>(items[kItemFrontAndBack].Sel);
  s.monoConversion = static_cast<WORD>(items[kItemMonoConversion].Sel);
  s.blackPanel = static_cast<WORD>(items[kItemBlackPanel].Sel);
  s.blackBitmap = static_cast<WORD>(items[kItemBlackBitmap].Sel);
  s.printingMode = static_cast<WORD>(items[kItemPrintingMode].Sel);
}

void Revert(SheetPage* page) {
  DocumentSheetState& state = SheetState();
  // The undo copy was taken when the sheet opened, so this also takes back what the sheet's
  // dialogs wrote into the record. The smaller of the two sizes keeps the copy inside both
  // buffers.
  std::memcpy(state.current, state.undo.data(), std::min(state.undo.size(), state.currentSize));
  // The items show the record again, option lists included.
  RefreshItemsFromRecord(page);
}

}  // namespace

LONG CALLBACK DocumentSheetCallback(PCPSUICBPARAM param) {
  SheetPage* page = SheetState().page;
  // The sheet's state is static and emptied when the sheet is destroyed; the functions below use
  // the page and the current record without checking them again.
  if (param == nullptr || page == nullptr || SheetState().current == nullptr) return CPSUICB_ACTION_NONE;
  switch (param->Reason) {
    case CPSUICB_REASON_SEL_CHANGED:
      if (param->pCurItem != nullptr) SelectionChanged(page, param->pCurItem);
      return CPSUICB_ACTION_OPTIF_CHANGED;
    case CPSUICB_REASON_DLGPROC: return CPSUICB_ACTION_OPTIF_CHANGED;
    case CPSUICB_REASON_APPLYNOW: Apply(page); return CPSUICB_ACTION_ITEMS_APPLIED;
    case CPSUICB_REASON_UNDO_CHANGES:
    case CPSUICB_REASON_ITEMS_REVERTED: Revert(page); return CPSUICB_ACTION_NONE;
    case CPSUICB_REASON_ABOUT:
      ShowAbout(GetActiveWindow());
      return CPSUICB_ACTION_ITEMS_APPLIED;
    default: return CPSUICB_ACTION_NONE;
  }
}

}  // namespace cardprops
