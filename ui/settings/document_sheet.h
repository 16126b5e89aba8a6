// DrvDocumentPropertySheets: the document settings page, and the sheet-less path.
#pragma once

#include "win/compstui.h"
#include "win/driverui.h"

namespace cardprops {

LONG DocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam);

}  // namespace cardprops
