// The settings and capability services the spooler and the engine call.
#pragma once

#include "win/driverui.h"
#include "win/types.h"

namespace cardprops {

LONG DocumentProperties(HWND window, HANDLE printer, DEVMODEW* output, DEVMODEW* input, DWORD mode);
LONG DocumentPropertiesWithoutSheet(DOCUMENTPROPERTYHEADER* header);
LONG AdvancedDocumentProperties(HWND window);
BOOL PrinterPropertiesMessage(HWND window);
BOOL ConvertDevMode(LPWSTR printerName, DEVMODEW* output, LONG* needed, DWORD mode);
DWORD DeviceCapabilities(WORD capability, void* output, const DEVMODEW* record);
BOOL PrinterEvent(LPWSTR printerName, INT event);

}  // namespace cardprops
