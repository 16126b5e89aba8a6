// DrvDocumentPropertySheets: the document settings page, and the sheet-less path.
#pragma once

#include <string>

#include "common/card_settings.h"
#include "win/compstui.h"
#include "win/driverui.h"
#include "common/wide_string.h"

namespace cardprops {

LONG DocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam);

// The private part of the record the open sheet edits, found again from the record's own size, as every
// dialog the sheet opens edits it in place; nullptr when no sheet is open.
card::CardSettings* EditedSettings();
// The name of the printer whose sheet is open: the stored record's printer, else the record's device name.
card::WideString EditedPrinterName();
// The record's own device name, the printer its special jobs go to.
card::WideString EditedDeviceName();

}  // namespace cardprops
