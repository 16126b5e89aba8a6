// The common property sheet service: the provider adds its pages, the user works the items, the provider
// gets the result.
#include "platform/window/property_sheet.h"

#include "host/user.h"
#include "host/window.h"
#include "win/errors.h"
#include "win/last_error.h"

namespace window {
namespace {

// The provider reaches this through pfnComPropSheet, with the sheet as its handle, to add a page.
// The page is kept as a pointer, not copied, so it and its items must outlive the user's session.
// Failure returns 0 and sets the last error.
LONG_PTR CALLBACK ComPropSheet(HANDLE hComPropSheet, UINT function, LPARAM lParam1, LPARAM lParam2) {
  auto* sheet = static_cast<Sheet*>(hComPropSheet);
  if (sheet == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (function != CPSFUNC_ADD_PCOMPROPSHEETUIW) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return 0;
  }
  auto* page = reinterpret_cast<COMPROPSHEETUI*>(lParam1);
  if (page == nullptr || page->cbSize != sizeof(COMPROPSHEETUI) || (page->cOptItem > 0 && page->pOptItem == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // All items are checked before the page is stored, so a page with one bad item is refused whole.
  for (WORD i = 0; i < page->cOptItem; ++i) {
    if (page->pOptItem[i].cbSize != sizeof(OPTITEM)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
  }
  sheet->pages.push_back(page);
  if (lParam2 != 0) *reinterpret_cast<LONG*>(lParam2) = 1;  // pages added
  // The page's number counts from 1, which leaves 0 to mean failure.
  return static_cast<LONG_PTR>(sheet->pages.size());
}

// Keeps the selections in page and item order, matching sheet->pages, because RevertItems looks
// them up by the same positions.
void Snapshot(Sheet* sheet) {
  sheet->openingSelections.clear();
  for (COMPROPSHEETUI* page : sheet->pages) {
    std::vector<LONG> selections;
    for (WORD i = 0; i < page->cOptItem; ++i) selections.push_back(page->pOptItem[i].Sel);
    sheet->openingSelections.push_back(selections);
  }
}

}  // namespace

// An item without a type only heads other items. The names returned here are spelled as
// ItemKindName in front_text.cpp expects them.
std::string ItemKind(const OPTITEM& item) {
  if (item.pOptType == nullptr) return "header";
  switch (item.pOptType->Type) {
    case TVOT_2STATES: return "2states";
    case TVOT_3STATES: return "3states";
    case TVOT_UDARROW: return "updown";
    case TVOT_TRACKBAR: return "trackbar";
    case TVOT_SCROLLBAR: return "scrollbar";
    case TVOT_LISTBOX: return "list";
    case TVOT_COMBOBOX: return "combo";
    case TVOT_EDITBOX: return "edit";
    case TVOT_PUSHBUTTON: return "push";
    case TVOT_CHKBOX: return "checkbox";
    default: return "other";
  }
}

// An item can be switched off by its own flags or by its type's; a header has only its own.
bool ItemEnabled(const OPTITEM& item) {
  if ((item.Flags & (OPTIF_DISABLED | OPTIF_HIDE)) != 0) return false;
  return item.pOptType == nullptr || (item.pOptType->Flags & OPTTF_TYPE_DISABLED) == 0;
}

// A page without a callback answers CPSUICB_ACTION_NONE. The item may be null, as it is when an
// empty page is applied or reverted.
LONG CallBack(Sheet* sheet, COMPROPSHEETUI* page, OPTITEM* item, WORD reason, LONG oldSel) {
  if (page->pfnCallBack == nullptr) return CPSUICB_ACTION_NONE;
  CPSUICBPARAM param{};
  param.cbSize = sizeof(CPSUICBPARAM);
  param.Reason = reason;
  param.hDlg = sheet->frame->hwnd;
  param.pOptItem = page->pOptItem;
  param.cOptItem = page->cOptItem;
  param.pCurItem = item;
  param.OldSel = oldSel;
  param.UserData = page->UserData;
  return page->pfnCallBack(&param);
}

// The references point into the provider's own arrays, so a change made through them is seen by
// the provider. Positions run on across pages: after a page of three items, the next page starts
// at 3.
std::vector<ItemRef> AllItems(const Sheet* sheet) {
  std::vector<ItemRef> items;
  for (COMPROPSHEETUI* page : sheet->pages) {
    for (WORD i = 0; i < page->cOptItem; ++i) items.push_back(ItemRef{page, &page->pOptItem[i]});
  }
  return items;
}

// Restores the selections saved by Snapshot. Push buttons and headers keep theirs, but every item
// reached loses its changed mark. The callback runs once per page, after its items are back, so
// the provider sees the whole page restored.
void RevertItems(Sheet* sheet, WORD reason) {
  for (std::size_t p = 0; p < sheet->pages.size(); ++p) {
    COMPROPSHEETUI* page = sheet->pages[p];
    // The second limit guards against a page whose item count has grown since the snapshot.
    for (WORD i = 0; i < page->cOptItem && i < sheet->openingSelections[p].size(); ++i) {
      if (ItemKind(page->pOptItem[i]) != "push" && ItemKind(page->pOptItem[i]) != "header") {
        page->pOptItem[i].Sel = sheet->openingSelections[p][i];
      }
      page->pOptItem[i].Flags &= ~static_cast<DWORD>(OPTIF_CHANGED);
    }
    CallBack(sheet, page, page->cOptItem > 0 ? &page->pOptItem[0] : nullptr, reason, 0);
  }
}

// The reason is written into the info block shared by all provider calls, so each later call must
// set its own first.
void SendResult(Sheet* sheet, DWORD result) {
  SETRESULT_INFO info{};
  info.cbSize = sizeof(SETRESULT_INFO);
  info.hSetResult = sheet;
  info.Result = static_cast<LRESULT>(result);
  sheet->info.Reason = PROPSHEETUI_REASON_SET_RESULT;
  sheet->provider(&sheet->info, reinterpret_cast<LPARAM>(&info));
}

void ApplyItems(Sheet* sheet) {
  bool applied = false;
  for (COMPROPSHEETUI* page : sheet->pages) {
    // Called before the || below, whose short circuit would otherwise skip the remaining pages
    // once one had applied.
    const LONG action =
        CallBack(sheet, page, page->cOptItem > 0 ? &page->pOptItem[0] : nullptr, CPSUICB_REASON_APPLYNOW, 0);
    applied = applied || action == CPSUICB_ACTION_ITEMS_APPLIED;
    for (WORD i = 0; i < page->cOptItem; ++i) page->pOptItem[i].Flags &= ~static_cast<DWORD>(OPTIF_CHANGED);
  }
  // A page that took its items gives its caller the result, as the sheet's Apply button does.
  if (applied) SendResult(sheet, CPSUI_OK);
}

// The parameter block lives on this stack frame. That is enough because DialogBoxParamW returns
// only when the dialog has ended; the procedure gets its address with WM_INITDIALOG.
INT_PTR RunItemDialog(Sheet* sheet, COMPROPSHEETUI* page, OPTITEM* item, LPCWSTR templateName, DLGPROC proc) {
  CPSUICBPARAM param{};
  param.cbSize = sizeof(CPSUICBPARAM);
  param.Reason = CPSUICB_REASON_DLGPROC;
  param.hDlg = sheet->frame->hwnd;
  param.pOptItem = page->pOptItem;
  param.cOptItem = page->cOptItem;
  param.pCurItem = item;
  param.UserData = page->UserData;
  return DialogBoxParamW(page->hInstCaller, templateName, sheet->frame->hwnd, proc, reinterpret_cast<LPARAM>(&param));
}

}  // namespace window

extern "C" PLATFORM_API LONG WINAPI CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI,
                                                           LPARAM lParam, LPDWORD pResult) {
  // Set first, so that each early or failed return leaves the caller with a cancel.
  if (pResult != nullptr) *pResult = CPSUI_CANCEL;
  if (pfnPropSheetUI == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERR_CPSUI_GETLASTERROR;
  }
  window::Sheet sheet;
  sheet.provider = pfnPropSheetUI;
  sheet.providerParam = lParam;
  sheet.frame = std::make_unique<window::Dialog>();
  sheet.frame->owner = hWndOwner;
  // The frame needs its handle before the user works the items, because CallBack and RunItemDialog
  // pass it on as the owner window.
  sheet.frame->hwnd = window::NewHandle(sheet.frame.get(), -1);

  PROPSHEETUI_INFO& info = sheet.info;
  info.cbSize = sizeof(PROPSHEETUI_INFO);
  info.Version = PROPSHEETUI_INFO_VERSION;
  info.Reason = PROPSHEETUI_REASON_INIT;
  info.hComPropSheet = &sheet;
  info.pfnComPropSheet = window::ComPropSheet;
  info.lParamInit = lParam;
  // The provider adds its pages during this call, so sheet.pages is complete only once it returns.
  pfnPropSheetUI(&info, lParam);

  if (!sheet.pages.empty()) {
    sheet.frame->caption = sheet.pages.front()->pCallerName == nullptr ? WSTR("") : sheet.pages.front()->pCallerName;
    // Taken after the provider has set up its items and before the user can change them.
    window::Snapshot(&sheet);
    window::PushModal(sheet.frame.get());
    host::SheetSession session(&sheet);
    host::User* user = host::InstalledUser();
    if (user != nullptr) user->RunSheet(session);
    // Without a user, or with one who leaves the sheet open, the sheet is cancelled, so the
    // provider still gets a result.
    if (!sheet.ended) session.Cancel();
    window::PopModal(sheet.frame.get());

    window::SendResult(&sheet, sheet.result);
  }
  // Sent even when no page was added, so the provider can free what it made at init. The second
  // argument is 1 only for an OK result.
  info.Reason = PROPSHEETUI_REASON_DESTROY;
  pfnPropSheetUI(&info, static_cast<LPARAM>(sheet.result == CPSUI_OK));
  window::ForgetHandles(sheet.frame.get());
  // The error is set after the destroy call, so that nothing the provider does there can overwrite
  // it.
  if (sheet.pages.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERR_CPSUI_GETLASTERROR;
  }
  if (pResult != nullptr) *pResult = sheet.result;
  return static_cast<LONG>(sheet.result);
}
