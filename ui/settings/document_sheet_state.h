// The document sheet's page and the state it keeps while it is open (one set per process).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/card_settings.h"
#include "ui/settings/printer_records.h"
#include "win/compstui.h"
#include "win/driverui.h"
#include "common/wide_string.h"

namespace cardprops {

enum SheetItem : BYTE {
  kItemPaperOutput = 0,
  kItemOrientation,
  kItemRotation,
  kItemColorAdjustment,
  kItemRibbon,
  kItemBothSides,
  kItemFrontAndBack,
  kItemMonoConversion,
  kItemBlackPanel,
  kItemBlackBitmap,
  kItemFrontOverlay,
  kItemBackOverlay,
  kItemHologramVarnish,
  kItemHeadSettings,
  kItemPrintingMode,
  kItemCopies,
  kItemCount,
};

// Everything the page points to, allocated as one block.
struct SheetPage {
  COMPROPSHEETUI header;
  OPTITEM items[kItemCount];
  OPTTYPE types[kItemCount];
  OPTPARAM orientation[2];
  OPTPARAM rotation[4];
  OPTPARAM ribbon[10];
  OPTPARAM bothSides[2];
  OPTPARAM plans[4];
  OPTPARAM mono[3];
  OPTPARAM blackPanel[4];
  OPTPARAM blackBitmap[2];
  OPTPARAM printingMode[3];
  OPTPARAM copies[2];
  OPTPARAM pushes[6];  // colour adjustment, front, back, hologram, head settings
  EXTPUSH ribbonInfo;
};

struct DocumentSheetState {
  // The record being edited: the caller's own when it carries the whole private part, else `working`.
  DEVMODEW* current = nullptr;
  card::CardSettings* currentPrivate = nullptr;
  std::size_t currentSize = 0;  // bytes of the current record that belong to it
  card::CardDevmode working{};
  bool currentIsStored = false;
  std::unique_ptr<StoredPrinter> stored;  // the printer's stored record read at opening
  std::vector<BYTE> undo;
  std::string model = "Quilo Tessel Printer";
  card::WideString ribbonName = WSTR("None");
  card::WideString planTexts[4];
  SheetPage* page = nullptr;
};

DocumentSheetState& SheetState();

// Items from the record, in the order the enable rules need.
void BuildSheetItems(SheetPage* page);
// Sets every item's selection, option count and enabled state from the current record.
void RefreshItemsFromRecord(SheetPage* page);
void RebuildPanelPlans(SheetPage* page);
void ApplyEnableRules(SheetPage* page);
LONG CALLBACK DocumentSheetCallback(PCPSUICBPARAM param);

}  // namespace cardprops
