// What the device page does when the service tells it something.
#include "ui/process_state.h"
#include "ui/tools/about_dialog.h"
#include "ui/tools/device_sheet_state.h"
#include "ui/tools/encoder_store.h"
#include "win/dialog.h"

namespace cardprops {

LONG CALLBACK DeviceSheetCallback(PCPSUICBPARAM param) {
  if (param == nullptr) return CPSUICB_ACTION_NONE;
  switch (param->Reason) {
    case CPSUICB_REASON_SEL_CHANGED:
    case CPSUICB_REASON_DLGPROC: return CPSUICB_ACTION_OPTIF_CHANGED;
    case CPSUICB_REASON_APPLYNOW: {
      // The record the page was opened with names the printer; failures are not reported.
      const auto* record = reinterpret_cast<const PRINTER_INFO_2W*>(param->UserData);
      if (record != nullptr && record->pPrinterName != nullptr) {
        StoreEncoderBlock(record->pPrinterName, DeviceState().printer, MasterEncoder());
      }
      return CPSUICB_ACTION_ITEMS_APPLIED;
    }
    case CPSUICB_REASON_ABOUT: ShowAbout(GetActiveWindow()); return CPSUICB_ACTION_ITEMS_APPLIED;
    default: return CPSUICB_ACTION_NONE;
  }
}

}  // namespace cardprops
