#include "ui/settings/document_sheet.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/ribbon_tables.h"
#include "ui/channel/printer_channel.h"
#include "ui/message_box.h"
#include "ui/process_state.h"
#include "ui/settings/document_sheet_state.h"
#include "ui/settings/ribbon_detection.h"
#include "ui/settings/settings_services.h"
#include "ui/sheet_pages.h"
#include "win/user.h"
#include "common/wide_string.h"

namespace cardprops {

DocumentSheetState& SheetState() {
  static DocumentSheetState state;
  return state;
}

namespace {

void ReleaseSheet() {
  DocumentSheetState& state = SheetState();
  delete state.page;
  state.page = nullptr;
  state.stored.reset();
  state.undo.clear();
  state.current = nullptr;
  state.currentPrivate = nullptr;
  state.currentSize = 0;
  state.currentIsStored = false;
}

// The record the sheet edits. False when there is none.
bool ChooseRecord(DOCUMENTPROPERTYHEADER* header, bool haveStored) {
  DocumentSheetState& state = SheetState();
  card::CardSettings& shared = State().sharedSettings;
  DEVMODEW* input = header->pdmIn;
  if (input != nullptr) {
    card::CardSettings* own = FullPrivatePart(input);
    if (own != nullptr && input->dmSize >= card::kPublicSize) {
      state.current = input;
      state.currentPrivate = own;
      state.currentSize = static_cast<std::size_t>(input->dmSize) + card::kPrivateSize;
    } else {
      // The input lacks (part of) the private part: the sheet edits a whole copy of it instead, with the
      // private part the printer stores.
      card::CardSettings fallback = SharedSettingsFilled() ? shared
                                    : haveStored           ? state.stored->record.settings
                                                           : card::CardSettings{};
      if (!SharedSettingsFilled() && !haveStored) return false;
      state.working = CompleteRecord(*input, fallback);
      state.current = card::AsDevmode(&state.working.dm);
      state.currentPrivate = &state.working.settings;
      state.currentSize = card::kRecordSize;
    }
    if (SharedSettingsFilled()) {
      *state.currentPrivate = shared;
    } else {
      shared = *state.currentPrivate;
    }
    return true;
  }
  if (!haveStored) return false;
  state.working = state.stored->record;
  state.current = card::AsDevmode(&state.working.dm);
  state.currentPrivate = &state.working.settings;
  state.currentSize = card::kRecordSize;
  state.currentIsStored = true;
  return true;
}

// The installed ribbon and encoder as the printer tells them, or as a manual ribbon choice implies,
// into the record and the shared settings. True when the record changed.
bool TakeRibbonAndEncoder(const card::WideString& printerName, bool manual, card::CardSettings& s,
                          card::CardSettings& shared) {
  DocumentSheetState& state = SheetState();
  RibbonAnswers answers;
  state.ribbonName = WSTR("None");
  if (manual) {
    answers.encoderPresent = true;
  } else {
    QueryRibbonAndEncoder(printerName, &answers);
    state.ribbonName = answers.ribbonName;
  }

  bool changed = false;
  if (answers.answered && answers.detectedRibbon != s.ribbonType && !manual) {
    ShowRibbonChanged(answers.detectedRibbon);
    s.ribbonType = answers.detectedRibbon;
    shared.ribbonType = answers.detectedRibbon;
    changed = true;
  }
  const WORD encoder = answers.encoderPresent ? 1 : 0;
  if (manual) {
    changed = changed || s.encoder.present == 0;
    s.encoder.present = 1;
    shared.encoder.present = 1;
  } else if (answers.answered && encoder != s.encoder.present) {
    s.encoder.present = encoder;
    shared.encoder.present = encoder;
    changed = true;
  }
  return changed;
}

// The printer's model and its class; with a manual ribbon the model is never asked and the choice
// decides the ribbon type.
void TakeModel(const card::WideString& printerName, bool manual, card::CardSettings& s, card::CardSettings& shared) {
  DocumentSheetState& state = SheetState();
  if (manual) {
    s.ribbonType = card::RibbonTypeOfManual(s.manualRibbon);
    shared.ribbonType = s.ribbonType;
    return;
  }
  state.model = "Quilo Tessel Printer";
  bool opened = false;
  QueryModel(printerName, &state.model, &opened);
  if (opened) {
    s.modelClass = card::ModelClassOf(state.model);
    shared.modelClass = s.modelClass;
  }
}

LONG Initialise(PROPSHEETUI_INFO* info, DOCUMENTPROPERTYHEADER* header) {
  ReleaseSheet();
  DocumentSheetState& state = SheetState();
  card::CardSettings& shared = State().sharedSettings;
  state.page = new (std::nothrow) SheetPage{};
  if (state.page == nullptr) {
    ShowMessage(kStringCaption, kStringSystemError, MB_OK);
    return 1;
  }
  info->UserData = reinterpret_cast<ULONG_PTR>(&state.page->header);

  state.stored = std::make_unique<StoredPrinter>();
  bool haveStored = ReadStoredPrinter(header->hPrinter, state.stored.get());
  if (!haveStored) ShowMessage(kStringCaption, kStringSystemError, MB_OK);

  if (!ChooseRecord(header, haveStored)) {
    // Nothing to edit: the page is not added and the sheet shows nothing (the failure was reported
    // above, unless only the input's private part was missing).
    if (haveStored) ShowMessage(kStringCaption, kStringSystemError, MB_OK);
    ReleaseSheet();
    info->UserData = 0;
    return 1;
  }
  card::CardSettings& s = *state.currentPrivate;
  // The record decides whether the ribbon was chosen by hand; it carries the shared settings' choice when
  // those are filled, and its own when the sheet edits the stored record before any settings call filled them.
  const bool manual = s.manualRibbon != 0;

  const card::WideString printerName = header->pszPrinterName == nullptr ? WSTR("") : header->pszPrinterName;
  const bool changed = TakeRibbonAndEncoder(printerName, manual, s, shared);
  if (state.currentIsStored && changed) {
    WriteStoredRecord(header->hPrinter, *state.stored, state.working);
  }
  TakeModel(printerName, manual, s, shared);

  state.undo.assign(reinterpret_cast<const BYTE*>(state.current),
                    reinterpret_cast<const BYTE*>(state.current) + state.currentSize);

  SheetPage* page = state.page;
  BuildSheetItems(page);
  DescribePage(&page->header, text::kCaption, DocumentSheetCallback, page->items, kItemCount,
               CPSUI_PDLGPAGE_TREEVIEWONLY);
  if (AddPage(info, &page->header)) info->Result = 0;
  return 1;
}

void SetResult(PROPSHEETUI_INFO* info, DOCUMENTPROPERTYHEADER* header, const SETRESULT_INFO* result) {
  DocumentSheetState& state = SheetState();
  if (result != nullptr) info->Result = static_cast<ULONG_PTR>(result->Result);
  if (state.current == nullptr) return;
  if (header->pdmOut != nullptr) {
    // Never more than the caller's buffer: cbOut when it says, else the size the caller was told.
    std::size_t room = header->cbOut != 0 ? header->cbOut : card::kRecordSize;
    CopyRecordInto(header->pdmOut, room, state.current, state.currentSize);
  }
  State().sharedSettings = *state.currentPrivate;
}

}  // namespace

card::CardSettings* EditedSettings() {
  DocumentSheetState& state = SheetState();
  if (state.current == nullptr) return nullptr;
  state.currentPrivate = FullPrivatePart(state.current);
  return state.currentPrivate;
}

card::WideString EditedPrinterName() {
  DocumentSheetState& state = SheetState();
  if (state.stored != nullptr && state.stored->info != nullptr && state.stored->info->pPrinterName != nullptr) {
    return state.stored->info->pPrinterName;
  }
  return EditedDeviceName();
}

card::WideString EditedDeviceName() {
  DocumentSheetState& state = SheetState();
  if (state.current == nullptr) return card::WideString();
  const WCHAR* name = state.current->dmDeviceName;
  std::size_t length = 0;
  while (length < CCHDEVICENAME && name[length] != 0) ++length;
  return card::WideString(name, length);
}

LONG DocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
  if (info == nullptr) {
    auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam);
    return header == nullptr ? -1 : DocumentPropertiesWithoutSheet(header);
  }
  auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info->lParamInit);
  if (header != nullptr && header->hPrinter != nullptr) SetChannelPrinter(header->hPrinter);
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: return header == nullptr ? 1 : Initialise(info, header);
    case PROPSHEETUI_REASON_SET_RESULT:
      if (header != nullptr) SetResult(info, header, reinterpret_cast<const SETRESULT_INFO*>(lParam));
      return 1;
    case PROPSHEETUI_REASON_DESTROY: ReleaseSheet(); return 1;
    default: return 1;
  }
}

}  // namespace cardprops
