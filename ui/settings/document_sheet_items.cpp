// The sixteen items of the document sheet and the rules that keep them consistent with the record.
#include <algorithm>
#include <cstring>

#include "common/model_numbers.h"
#include "common/ribbon_tables.h"
#include "common/settings_rules.h"
#include "ui/message_box.h"
#include "ui/process_state.h"
#include "ui/settings/document_sheet_state.h"
#include "ui/settings/color_correction_dialog.h"
#include "ui/settings/enable_rules.h"
#include "ui/settings/hologram_dialogs.h"
#include "ui/settings/overlay_dialogs.h"
#include "ui/settings/ribbon_info_dialog.h"
#include "ui/tools/head_settings_dialog.h"
#include "common/wide_string.h"

namespace cardprops {
namespace {

// The property sheet structures take non-const pointers and keep them, so the text has to live as
// long as the sheet does.
LPWSTR Text(const WCHAR* text) { return const_cast<LPWSTR>(text); }

// Clears the whole entry, flags included, so a caller that wants OPTPF_DISABLED or a style has to
// set it after this call. Only the text's pointer is stored.
void Param(OPTPARAM* param, const WCHAR* text, ULONG_PTR icon) {
  std::memset(param, 0, sizeof(*param));
  param->cbSize = sizeof(OPTPARAM);
  param->pData = Text(text);
  param->IconID = icon;
}

// A push button that runs its dialog on the sheet's window: the procedure, and the template as lParam.
void PushParam(OPTPARAM* param, DLGPROC proc, WORD templateId, ULONG_PTR icon) {
  // Param leaves the text empty; for this button style pData carries the dialog procedure instead,
  // so it is set afterwards.
  Param(param, nullptr, icon);
  param->Style = PUSHBUTTON_TYPE_DLGPROC;
  param->pData = reinterpret_cast<LPWSTR>(proc);
  param->lParam = templateId;
}

// Points the type at the caller's entries without copying them; count must not exceed the entries
// filled in.
void Type(OPTTYPE* type, BYTE kind, WORD count, OPTPARAM* params, WORD style = 0) {
  std::memset(type, 0, sizeof(*type));
  type->cbSize = sizeof(OPTTYPE);
  type->Type = kind;
  type->Count = count;
  type->pOptParam = params;
  type->Style = style;
}

// Resets the item completely, so selection, disabled flag and extra button have to be set after
// this call. The type may be filled later, as only its address is stored; the ribbon and panel
// plan items rely on that.
void Item(SheetPage* page, SheetItem index, BYTE level, const WCHAR* name, OPTTYPE* type) {
  OPTITEM& item = page->items[index];
  std::memset(&item, 0, sizeof(item));
  item.cbSize = sizeof(OPTITEM);
  item.Level = level;
  item.pName = Text(name);
  item.pOptType = type;
  item.UserItemID = index;
  // Relies on the order of SheetItem: the paper output header and the orientation ask for no
  // callback, while the items after them report to DocumentSheetCallback.
  item.Flags = index > kItemOrientation ? OPTIF_CALLBACK : 0;
  if (index == kItemCopies) item.DMPubID = DMPUB_COPIES_COLLATE;
}

// Marks the item as changed only if its disabled flag really flips, so the rules can be applied
// again and again without needless redrawing.
void Enable(OPTITEM& item, bool enabled) {
  DWORD flags = enabled ? (item.Flags & ~static_cast<DWORD>(OPTIF_DISABLED)) : (item.Flags | OPTIF_DISABLED);
  if (flags != item.Flags) item.Flags = flags | OPTIF_CHANGED;
}

// Touches the item only when the selection differs, for the same reason as Enable.
void Select(OPTITEM& item, LONG sel) {
  if (item.Sel != sel) {
    item.Sel = sel;
    item.Flags |= OPTIF_CHANGED;
  }
}


// With a manual ribbon the printer is never asked for its model, so the model cannot decide and
// both sides are allowed.
bool BothSidesAllowed() {
  return SheetState().currentPrivate->manualRibbon != 0 || card::SupportsBothSides(SheetState().model);
}

// The ribbon item takes one of three forms, by the record.
void BuildRibbonItem(SheetPage* page) {
  card::CardSettings& s = *SheetState().currentPrivate;
  OPTITEM& item = page->items[kItemRibbon];
  OPTTYPE& type = page->types[kItemRibbon];
  // A manual choice offers ten ribbons, a mono ribbon its four kinds, and any other ribbon a
  // single entry with the name the printer reported. The manual test comes first, so it wins even
  // when the chosen ribbon is a mono one.
  if (s.manualRibbon != 0) {
    for (int i = 0; i < 10; ++i) Param(&page->ribbon[i], KeptText(text::kManualRibbons + static_cast<UINT>(i)), IDI_CPSUI_ROLL_PAPER);
    Type(&type, TVOT_LISTBOX, 10, page->ribbon, OTS_PUSH_ENABLE_ALWAYS);
    // The stored choice counts from 1, so 3 selects entry 2; the clamp keeps a value outside 1..10
    // on the list.
    item.Sel = std::clamp<LONG>(static_cast<LONG>(s.manualRibbon) - 1, 0, 9);
  } else if (s.ribbonType == card::kRibbonMono) {
    for (int i = 0; i < 4; ++i) Param(&page->ribbon[i], KeptText(text::kMonoKinds + static_cast<UINT>(i)), IDI_CPSUI_ROLL_PAPER);
    // On these models the last two kinds are greyed out and the record is limited to match. This
    // has to happen before the selection is read from monoRibbonKind below.
    if (card::IsFixedPositionModel(SheetState().model)) {
      page->ribbon[2].Flags |= OPTPF_DISABLED;
      page->ribbon[3].Flags |= OPTPF_DISABLED;
      card::LimitMonoKindToModel(s, card::RuleContext{SheetState().model});
    }
    Type(&type, TVOT_LISTBOX, 4, page->ribbon, OTS_PUSH_ENABLE_ALWAYS);
    item.Sel = std::min<LONG>(s.monoRibbonKind, 3);
  } else {
    // The entry points into the sheet state's own string, so giving ribbonName a new value would
    // require building this item again.
    Param(&page->ribbon[0], SheetState().ribbonName.c_str(), IDI_CPSUI_ROLL_PAPER);
    Type(&type, TVOT_LISTBOX, 1, page->ribbon, OTS_PUSH_ENABLE_ALWAYS);
    item.Sel = 0;
  }
  // A revert calls this function without Item, so a button left from the ribbon shown before has
  // to be removed first.
  item.Flags &= ~static_cast<DWORD>(OPTIF_EXT_IS_EXTPUSH);
  item.pExtPush = nullptr;
  // The information button appears only for a ribbon that is neither mono nor resin and was not
  // chosen by hand.
  if (s.ribbonType != card::kRibbonMono && s.ribbonType != card::kRibbonKResin && s.manualRibbon == 0) {
    EXTPUSH& push = page->ribbonInfo;
    std::memset(&push, 0, sizeof(push));
    push.cbSize = sizeof(EXTPUSH);
    push.Flags = EPF_PUSH_TYPE_DLGPROC | EPF_NO_DOT_DOT_DOT;
    push.pTitle = Text(KeptText(text::kRibbonInfo));
    push.DlgTemplateID = kRibbonInfoTemplate;
    push.DlgProc = RibbonInfoDialogProc;
    item.pExtPush = &push;
    item.Flags |= OPTIF_EXT_IS_EXTPUSH;
  }
}

// Used on a revert: the four texts set by BuildPictureItems stay in place, and only the number
// offered and the selection follow the record.
void BuildRotationOptions(SheetPage* page) {
  const card::CardSettings& s = *SheetState().currentPrivate;
  page->types[kItemRotation].Count = s.printBothSides != 0 ? 4 : 2;
  Select(page->items[kItemRotation], s.rotate180);
}

// The record is limited first, then modes 1 and 2 are enabled only with an encoder or a manual
// ribbon, and last the item takes the mode that remains. Both flag directions are handled because
// the entries are not cleared on a revert.
void LimitPrintingModeItem(SheetPage* page) {
  card::CardSettings& s = *SheetState().currentPrivate;
  card::LimitPrintingMode(s);
  bool encodeAllowed = s.manualRibbon != 0 || s.encoder.present != 0;
  for (int i = 1; i < 3; ++i) {
    if (encodeAllowed) {
      page->printingMode[i].Flags &= ~static_cast<BYTE>(OPTPF_DISABLED);
    } else {
      page->printingMode[i].Flags |= OPTPF_DISABLED;
    }
  }
  Select(page->items[kItemPrintingMode], s.printingMode);
}

}  // namespace

// Fits the list of panel plans to the ribbon, the mono kind and the number of sides, and then the
// record's choice to that list. Has to run whenever one of those three changes.
void RebuildPanelPlans(SheetPage* page) {
  card::CardSettings& s = *SheetState().currentPrivate;
  card::PanelPlanList plans = card::PanelPlans(s.ribbonType, s.monoRibbonKind, s.printBothSides != 0);
  // The list shows between one and four entries: a count of 0 becomes 1, and a count of 6 would
  // become 4.
  WORD count = std::max<WORD>(1, std::min<WORD>(plans.count, 4));
  for (WORD i = 0; i < 4; ++i) {
    card::WideString text(plans.texts[i].begin(), plans.texts[i].end());
    // Texts are cut to 31 characters and kept in the sheet state, since the entries store only
    // pointers. Assigning a string may move its buffer, so Param takes the pointer anew each time.
    SheetState().planTexts[i] = text.substr(0, 31);
    Param(&page->plans[i], SheetState().planTexts[i].c_str(), IDI_CPSUI_DUPLEX_HORZ);
  }
  // The record's plan is limited before it becomes the selection, as the plan chosen earlier may
  // not exist in the new list.
  card::LimitPanelPlan(s);
  Type(&page->types[kItemFrontAndBack], TVOT_LISTBOX, count, page->plans);
  page->items[kItemFrontAndBack].Sel = s.panelPlan;
  // Marked even if the index stays the same, because the texts behind it may be different ones.
  page->items[kItemFrontAndBack].Flags |= OPTIF_CHANGED;
}

// Derives the state of six items from the record alone, so it has to follow every change to the
// settings these rules read.
void ApplyEnableRules(SheetPage* page) {
  const card::CardSettings& s = *SheetState().currentPrivate;
  Enable(page->items[kItemFrontOverlay], FrontOverlayAllowed(s));
  Enable(page->items[kItemBackOverlay], BackOverlayAllowed(s));
  Enable(page->items[kItemBlackPanel], BlackPanelAllowed(s));
  // The bitmap choice needs both a usable black panel and the one panel setting it belongs to, so
  // it also changes when only blackPanel does.
  Enable(page->items[kItemBlackBitmap], BlackPanelAllowed(s) && s.blackPanel == card::kBlackPanelExceptColorPicture);
  Enable(page->items[kItemMonoConversion], MonoConversionAllowed(s));
  Enable(page->items[kItemHologramVarnish], HologramVarnishAllowed(s));
}

namespace {

// Paper output, orientation, rotation and colour adjustment.
void BuildPictureItems(SheetPage* page, card::CardSettings& s, const DEVMODEW& dm) {
  // The header has no type and sits at level 0; orientation and rotation at level 1 appear beneath
  // it.
  Item(page, kItemPaperOutput, 0, KeptText(text::kPaperOutput), nullptr);
  page->items[kItemPaperOutput].Sel = IDI_CPSUI_PAPER_OUTPUT;  // a header shows its icon

  Param(&page->orientation[0], KeptText(text::kPortrait), IDI_CPSUI_PORTRAIT);
  Param(&page->orientation[1], KeptText(text::kLandscape), IDI_CPSUI_LANDSCAPE);
  Type(&page->types[kItemOrientation], TVOT_2STATES, 2, page->orientation);
  Item(page, kItemOrientation, 1, KeptText(text::kOrientation), &page->types[kItemOrientation]);
  // Any stored value other than portrait shows as landscape.
  page->items[kItemOrientation].Sel = dm.dmOrientation == DMORIENT_PORTRAIT ? 0 : 1;

  // Whether both sides may be printed is settled first, so the rotation item offers only what the record
  // can keep.
  if (!BothSidesAllowed()) s.printBothSides = 0;
  card::NormalizeRotation(s);
  Param(&page->rotation[0], KeptText(text::kRotationNone), IDI_CPSUI_LANDSCAPE);
  Param(&page->rotation[1], KeptText(text::kRotationNone + 1), IDI_CPSUI_ROT_LAND);
  Param(&page->rotation[2], KeptText(text::kRotationNone + 2), IDI_CPSUI_ROT_LAND);
  Param(&page->rotation[3], KeptText(text::kRotationNone + 3), IDI_CPSUI_ROT_LAND);
  Type(&page->types[kItemRotation], TVOT_LISTBOX, s.printBothSides != 0 ? 4 : 2, page->rotation);
  Item(page, kItemRotation, 1, KeptText(text::kRotation), &page->types[kItemRotation]);
  // NormalizeRotation ran above, so the selection fits the two or four options just offered.
  page->items[kItemRotation].Sel = s.rotate180;

  // Each of the five buttons has its own entry in pushes, because the entry holds that button's
  // procedure and template for as long as the sheet is open.
  PushParam(&page->pushes[0], ColorCorrectionDialogProc, kColorCorrectionTemplate, IDI_CPSUI_COLOR);
  Type(&page->types[kItemColorAdjustment], TVOT_PUSHBUTTON, 1, &page->pushes[0], OTS_PUSH_ENABLE_ALWAYS);
  Item(page, kItemColorAdjustment, 0, KeptText(text::kColorAdjustment), &page->types[kItemColorAdjustment]);
}

// Ribbon, sides, panel plan and the black panel's use.
void BuildPanelItems(SheetPage* page, const card::CardSettings& s) {
  // Item comes before BuildRibbonItem here, since it would wipe the selection and the information
  // button that the latter sets.
  Item(page, kItemRibbon, 0, KeptText(text::kRibbon), &page->types[kItemRibbon]);
  BuildRibbonItem(page);

  Param(&page->bothSides[0], KeptText(text::kNo), IDI_CPSUI_OFF);
  Param(&page->bothSides[1], KeptText(text::kYes), IDI_CPSUI_ON);
  Type(&page->types[kItemBothSides], TVOT_2STATES, 2, page->bothSides);
  Item(page, kItemBothSides, 0, KeptText(text::kBothSides), &page->types[kItemBothSides]);
  page->items[kItemBothSides].Sel = s.printBothSides != 0 ? 1 : 0;
  // BuildPictureItems has already cleared printBothSides in this case, so the disabled item shows
  // No.
  if (!BothSidesAllowed()) page->items[kItemBothSides].Flags |= OPTIF_DISABLED;

  // Item has to come first here too: RebuildPanelPlans fills the type and sets the selection,
  // which Item would reset.
  Item(page, kItemFrontAndBack, 0, KeptText(text::kFrontAndBack), &page->types[kItemFrontAndBack]);
  RebuildPanelPlans(page);

  Param(&page->mono[0], KeptText(text::kDiffusion), IDI_CPSUI_DITHER_LINEART);
  Param(&page->mono[1], KeptText(text::kDiffusion + 1), IDI_CPSUI_DITHER_LINEART);
  Param(&page->mono[2], KeptText(text::kDiffusion + 2), IDI_CPSUI_DITHER_LINEART);
  Type(&page->types[kItemMonoConversion], TVOT_LISTBOX, 3, page->mono);
  Item(page, kItemMonoConversion, 0, KeptText(text::kMonoConversion), &page->types[kItemMonoConversion]);
  page->items[kItemMonoConversion].Sel = s.monoConversion;

  Param(&page->blackPanel[0], KeptText(text::kDoNotUse), IDI_CPSUI_MONO);
  Param(&page->blackPanel[1], KeptText(text::kDoNotUse + 1), IDI_CPSUI_MONO);
  Param(&page->blackPanel[2], KeptText(text::kDoNotUse + 2), IDI_CPSUI_MONO);
  Param(&page->blackPanel[3], KeptText(text::kDoNotUse + 3), IDI_CPSUI_MONO);
  Type(&page->types[kItemBlackPanel], TVOT_LISTBOX, 4, page->blackPanel, OTS_PUSH_ENABLE_ALWAYS);
  Item(page, kItemBlackPanel, 0, KeptText(text::kBlackPanel), &page->types[kItemBlackPanel]);
  page->items[kItemBlackPanel].Sel = s.blackPanel;

  Param(&page->blackBitmap[0], KeptText(text::kOff), IDI_CPSUI_OFF);
  Param(&page->blackBitmap[1], KeptText(text::kOn), IDI_CPSUI_ON);
  Type(&page->types[kItemBlackBitmap], TVOT_2STATES, 2, page->blackBitmap);
  Item(page, kItemBlackBitmap, 0, KeptText(text::kBlackBitmap), &page->types[kItemBlackBitmap]);
  page->items[kItemBlackBitmap].Sel = s.blackBitmap != 0 ? 1 : 0;
}

// The varnish and head buttons, the printing mode and the copies.
void BuildJobItems(SheetPage* page, const DEVMODEW& dm) {
  // The overlay and hologram buttons start out enabled; ApplyEnableRules greys them once all items
  // exist.
  PushParam(&page->pushes[1], FrontOverlayDialogProc, kFrontOverlayTemplate, IDI_CPSUI_TRANSPARENT);
  Type(&page->types[kItemFrontOverlay], TVOT_PUSHBUTTON, 1, &page->pushes[1], OTS_PUSH_ENABLE_ALWAYS);
  Item(page, kItemFrontOverlay, 0, KeptText(text::kFrontOverlay), &page->types[kItemFrontOverlay]);
  PushParam(&page->pushes[2], BackOverlayDialogProc, kBackOverlayTemplate, IDI_CPSUI_TRANSPARENT);
  Type(&page->types[kItemBackOverlay], TVOT_PUSHBUTTON, 1, &page->pushes[2], OTS_PUSH_ENABLE_ALWAYS);
  Item(page, kItemBackOverlay, 0, KeptText(text::kBackOverlay), &page->types[kItemBackOverlay]);
  PushParam(&page->pushes[3], HologramDialogProc, kHologramTemplate, IDI_CPSUI_TRANSPARENT);
  Type(&page->types[kItemHologramVarnish], TVOT_PUSHBUTTON, 1, &page->pushes[3], OTS_PUSH_ENABLE_ALWAYS);
  Item(page, kItemHologramVarnish, 0, KeptText(text::kHologramVarnish), &page->types[kItemHologramVarnish]);
  PushParam(&page->pushes[4], HeadSettingsDialogProc, kHeadSettingsTemplate, IDI_CPSUI_HTCLRADJ);
  Type(&page->types[kItemHeadSettings], TVOT_PUSHBUTTON, 1, &page->pushes[4], OTS_PUSH_ENABLE_ALWAYS);
  Item(page, kItemHeadSettings, 0, KeptText(text::kHeadSettings), &page->types[kItemHeadSettings]);

  Param(&page->printingMode[0], KeptText(text::kPrint), IDI_CPSUI_MONO);
  Param(&page->printingMode[1], KeptText(text::kPrint + 1), IDI_CPSUI_MONO);
  Param(&page->printingMode[2], KeptText(text::kPrint + 2), IDI_CPSUI_MONO);
  Type(&page->types[kItemPrintingMode], TVOT_LISTBOX, 3, page->printingMode, OTS_PUSH_ENABLE_ALWAYS);
  Item(page, kItemPrintingMode, 0, KeptText(text::kPrintingMode), &page->types[kItemPrintingMode]);
  // Has to follow both calls above: Param would clear the disabled flags of modes 1 and 2, and
  // Item the selection.
  LimitPrintingModeItem(page);

  Param(&page->copies[0], WSTR(""), IDI_CPSUI_EMPTY);
  // For an up-down control the second entry carries the range instead of a text: the low end in
  // IconID and the high end in lParam. A chosen 0 is raised to 1 by SelectionChanged.
  Param(&page->copies[1], nullptr, 0);
  page->copies[1].IconID = 0;    // low end
  page->copies[1].lParam = 999;  // high end
  Type(&page->types[kItemCopies], TVOT_UDARROW, 2, page->copies);
  Item(page, kItemCopies, 0, KeptText(text::kCopies), &page->types[kItemCopies]);
  page->items[kItemCopies].Sel = dm.dmCopies;
}

}  // namespace

// The picture items come first because they settle printBothSides, on which the panel plans
// depend. Building can change the record, which is limited to what the model and ribbon allow.
void BuildSheetItems(SheetPage* page) {
  DocumentSheetState& state = SheetState();
  card::CardSettings& s = *state.currentPrivate;
  DEVMODEW& dm = *state.current;

  BuildPictureItems(page, s, dm);
  BuildPanelItems(page, s);
  BuildJobItems(page, dm);
  // The rules run after the last Item call, which would reset the disabled flags. The changed
  // marks are then cleared, as the sheet has not yet shown these items and has nothing to redraw.
  ApplyEnableRules(page);
  for (OPTITEM& item : page->items) item.Flags &= ~static_cast<DWORD>(OPTIF_CHANGED);
}

// Brings the existing items back in line with the record without building them anew, so texts and
// button entries that do not depend on the record stay as they are. The plans and the printing
// mode may still be limited on the way, hence the enable rules come last.
void RefreshItemsFromRecord(SheetPage* page) {
  DocumentSheetState& state = SheetState();
  const card::CardSettings& s = *state.currentPrivate;
  Select(page->items[kItemOrientation], state.current->dmOrientation == DMORIENT_PORTRAIT ? 0 : 1);
  BuildRotationOptions(page);
  BuildRibbonItem(page);
  Select(page->items[kItemBothSides], s.printBothSides != 0 ? 1 : 0);
  RebuildPanelPlans(page);
  Select(page->items[kItemMonoConversion], s.monoConversion);
  Select(page->items[kItemBlackPanel], s.blackPanel);
  Select(page->items[kItemBlackBitmap], s.blackBitmap != 0 ? 1 : 0);
  LimitPrintingModeItem(page);
  Select(page->items[kItemCopies], state.current->dmCopies);
  ApplyEnableRules(page);
}

}  // namespace cardprops
