// DrvDevicePropertySheets: the printer's device page with its tools.
#pragma once

#include "win/compstui.h"

namespace cardprops {

LONG DevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam);

}  // namespace cardprops
