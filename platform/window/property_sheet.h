// A sheet of the common property sheet service while it is shown.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/window_objects.h"
#include "win/compstui.h"

namespace window {

struct Sheet {
  PFNPROPSHEETUI provider = nullptr;
  LPARAM providerParam = 0;
  PROPSHEETUI_INFO info{};
  std::unique_ptr<Dialog> frame;  // the sheet's own window: owner of the dialogs it opens
  std::vector<COMPROPSHEETUI*> pages;
  std::vector<std::vector<LONG>> openingSelections;  // per page, per item
  bool ended = false;
  DWORD result = CPSUI_CANCEL;
  std::function<void()> applied;  // after each "Apply"
};

// The item's kind as the user sees it ("header", "2states", "list", ...).
std::string ItemKind(const OPTITEM& item);
bool ItemEnabled(const OPTITEM& item);
// Runs the caller's callback for an item; CPSUICB_ACTION_NONE when it has none.
LONG CallBack(Sheet* sheet, COMPROPSHEETUI* page, OPTITEM* item, WORD reason, LONG oldSel);
// The items of all pages in order, with their page.
struct ItemRef {
  COMPROPSHEETUI* page;
  OPTITEM* item;
};
std::vector<ItemRef> AllItems(const Sheet* sheet);
// Puts every item back to its selection at opening and tells the callers with `reason`.
void RevertItems(Sheet* sheet, WORD reason);
// "Apply": every page takes its items; when one does, the provider is given the result (CPSUI_OK).
void ApplyItems(Sheet* sheet);
// Tells the provider the sheet's result (PROPSHEETUI_REASON_SET_RESULT).
void SendResult(Sheet* sheet, DWORD result);
// A push button of the dialog kind: its dialog runs modally on the sheet's window.
INT_PTR RunItemDialog(Sheet* sheet, COMPROPSHEETUI* page, OPTITEM* item, LPCWSTR templateName, DLGPROC proc);

}  // namespace window
