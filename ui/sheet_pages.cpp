/*
 * Fills the description of one property sheet page and hands it to the common property sheet
 * interface; DescribePage must run before AddPage on the same sheet.
 */
#include "ui/sheet_pages.h"

#include "ui/message_box.h"
#include "ui/process_state.h"

namespace cardprops {

void DescribePage(COMPROPSHEETUI* sheet, UINT callerName, _CPSUICALLBACK callback, OPTITEM* items, WORD count,
                  PDLGPAGE pages) {
  sheet->cbSize = sizeof(COMPROPSHEETUI);
  sheet->Flags = CPSUIF_UPDATE_PERMISSION | CPSUIF_ABOUT_CALLBACK;
  sheet->hInstCaller = State().dialogModule;
  sheet->pCallerName = const_cast<LPWSTR>(KeptText(callerName));
  sheet->pfnCallBack = callback;
  // Only pointers are stored, so items and pages must outlive the sheet's use of them.
  sheet->pOptItem = items;
  sheet->cOptItem = count;
  sheet->pDlgPage = pages;
  sheet->cDlgPage = 0;
  sheet->IconID = 0;
  sheet->pOptItemName = const_cast<LPWSTR>(KeptText(text::kCaption));
  sheet->CallerVersion = 0x0400;
  sheet->OptItemVersion = 0x0400;
}

// Success is the non-zero return value; what the call writes to added is not looked at.
bool AddPage(PROPSHEETUI_INFO* info, COMPROPSHEETUI* sheet) {
  LONG added = 0;
  return info->pfnComPropSheet != nullptr &&
         info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUI, reinterpret_cast<LPARAM>(sheet),
                               reinterpret_cast<LPARAM>(&added)) != 0;
}

}  // namespace cardprops
