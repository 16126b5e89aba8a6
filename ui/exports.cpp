// The entry points of cardprops. Each checks its arguments and hands over to plain functions.
#include "ui/library_start.h"
#include "ui/settings/document_sheet.h"
#include "ui/settings/settings_services.h"
#include "ui/tools/device_sheet.h"
#include "win/driverui.h"
#include "win/errors.h"
#include "win/last_error.h"

#ifdef _WIN32
// The library entry: the process attach starts the library; every call succeeds.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  // Thread notifications and the process detach pass through without any work.
  if (reason == DLL_PROCESS_ATTACH) cardprops::StartLibrary(instance);
  return TRUE;
}
#else
namespace {
// Stands in for the process attach of the library entry.
__attribute__((constructor)) void LibraryLoaded() {
  // An address inside the library is all the module lookup needs; this object exists to supply
  // one.
  static const int anchor = 0;
  cardprops::StartLibrary(&anchor);
}
}  // namespace
#endif

CARD_EXPORT LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
  return cardprops::DocumentPropertySheets(pPSUIInfo, lParam);
}

CARD_EXPORT LONG WINAPI DrvDevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
  return cardprops::DevicePropertySheets(pPSUIInfo, lParam);
}

// The device name is not handed over; the printer is known to the implementation by its handle.
CARD_EXPORT LONG WINAPI DrvDocumentProperties(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pdmOutput,
                                             PDEVMODEW pdmInput, DWORD fMode) {
  return cardprops::DocumentProperties(hWnd, hPrinter, pdmOutput, pdmInput, fMode);
}

// Only the window is handed over, so neither devmode is read or written on this path.
CARD_EXPORT LONG WINAPI DrvAdvancedDocumentProperties(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName,
                                                     PDEVMODEW pdmOutput, PDEVMODEW pdmInput) {
  return cardprops::AdvancedDocumentProperties(hWnd);
}

CARD_EXPORT BOOL WINAPI PrinterProperties(HWND hWnd, HANDLE hPrinter) {
  return cardprops::PrinterPropertiesMessage(hWnd);
}

// The input devmode is not handed over: the work depends on the printer name, the output buffer,
// its size and the mode.
CARD_EXPORT BOOL WINAPI DrvConvertDevMode(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut, PLONG pcbNeeded,
                                          DWORD fMode) {
  return cardprops::ConvertDevMode(pPrinterName, pdmOut, pcbNeeded, fMode);
}

// The answer depends on the capability index and the devmode alone, not on the printer handle or
// name.
CARD_EXPORT DWORD WINAPI DrvDeviceCapabilities(HANDLE hPrinter, PWSTR pDeviceName, WORD iDevCap, PVOID pvOutput,
                                               PDEVMODEW pDevMode) {
  return cardprops::DeviceCapabilities(iDevCap, pvOutput, pDevMode);
}

// TRUE with a resource id of 0 tells the spooler that the job can print, so no job is held back
// here. The id pointer may be null.
CARD_EXPORT BOOL WINAPI DevQueryPrint(HANDLE hPrinter, LPDEVMODEW pDevMode, DWORD* pResID) {
  if (pResID != nullptr) *pResID = 0;
  return TRUE;
}

// TRUE lets the job print; the record, with its room for an error text, is left untouched.
CARD_EXPORT BOOL WINAPI DevQueryPrintEx(PDEVQUERYPRINT_INFO pDQPInfo) { return TRUE; }

// The flags and the extra parameter are dropped; the event code alone selects the work.
CARD_EXPORT BOOL WINAPI DrvPrinterEvent(LPWSTR pPrinterName, INT DriverEvent, DWORD Flags, LPARAM lParam) {
  return cardprops::PrinterEvent(pPrinterName, DriverEvent);
}

// Reports success without reading the upgrade record.
CARD_EXPORT BOOL WINAPI DrvUpgradePrinter(DWORD Level, LPBYTE pDriverUpgradeInfo) { return TRUE; }
