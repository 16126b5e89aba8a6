// The entry points of a printer driver's user-interface library and the records the print system gives them.
#pragma once

#include <cstddef>

#include "win/compstui.h"
#include "win/devmode.h"
#include "win/types.h"

#ifdef _WIN32
#include <windows.h>
#include <winspool.h>
#include <winddiui.h>
#else

// DrvPrinterEvent events.
#define PRINTER_EVENT_ADD_CONNECTION 1
#define PRINTER_EVENT_DELETE_CONNECTION 2
#define PRINTER_EVENT_INITIALIZE 3
#define PRINTER_EVENT_DELETE 4
#define PRINTER_EVENT_CACHE_REFRESH 5

// DrvDeviceCapabilities questions.
#define DC_FIELDS 1
#define DC_PAPERS 2
#define DC_PAPERSIZE 3
#define DC_MINEXTENT 4
#define DC_MAXEXTENT 5
#define DC_BINS 6
#define DC_DUPLEX 7
#define DC_SIZE 8
#define DC_EXTRA 9
#define DC_VERSION 10
#define DC_DRIVER 11
#define DC_BINNAMES 12
#define DC_ENUMRESOLUTIONS 13
#define DC_FILEDEPENDENCIES 14
#define DC_TRUETYPE 15
#define DC_PAPERNAMES 16
#define DC_ORIENTATION 17
#define DC_COPIES 18
#define DC_BINADJUST 19
#define DC_EMF_COMPLIANT 20
#define DC_DATATYPE_PRODUCED 21
#define DC_COLLATE 22
#define DC_MANUFACTURER 23
#define DC_MODEL 24
#define DC_PERSONALITY 25
#define DC_PRINTRATE 26
#define DC_PRINTRATEUNIT 27
#define DC_PRINTERMEM 28
#define DC_MEDIAREADY 29
#define DC_STAPLE 30
#define DC_PRINTRATEPPM 31
#define DC_COLORDEVICE 32

// gdi.h defines this macro with the same tokens. The language accepts a repeated definition only
// when both match, so a source that includes both headers depends on the two staying identical.
#define GDI_ERROR 0xFFFFFFFFu
#endif  // _WIN32

// The records, codes and entry point types of the driver user-interface contract that the platform's user-mode
// headers (winddiui.h of mingw-w64) do not declare; they are the driver kit's. Declared here for both builds.
struct DOCUMENTPROPERTYHEADER {
  // The two WORDs fill 4 bytes and the 8-byte handle after them needs its own alignment, so 4
  // bytes of padding follow Reserved.
  WORD cbSize;
  WORD Reserved;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
  PDEVMODEW pdmIn;
  PDEVMODEW pdmOut;
  // Size in bytes of the buffer at pdmOut, the limit for what may be written there. A DEVMODEW can
  // carry private driver data behind its public fields, so sizeof(DEVMODEW) does not stand in for
  // it.
  DWORD cbOut;
  DWORD fMode;
};
using PDOCUMENTPROPERTYHEADER = DOCUMENTPROPERTYHEADER*;

struct DEVICEPROPERTYHEADER {
  WORD cbSize;
  // Takes bits such as DPS_NOPERMISSION, so test it with a mask.
  WORD Flags;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
};
using PDEVICEPROPERTYHEADER = DEVICEPROPERTYHEADER*;
#define DPS_NOPERMISSION 0x0001

// The document-side counterpart of DPS_NOPERMISSION. It travels in fMode of DOCUMENTPROPERTYHEADER
// beside other mode bits, so an equality test would miss it when another bit is set.
#define DM_NOPERMISSION 0x0020

struct DEVQUERYPRINT_INFO {
  WORD cbSize;
  WORD Level;
  HANDLE hPrinter;
  DEVMODEW* pDevMode;
  LPWSTR pszErrorStr;
  // Counted in characters, not bytes: room for 256 characters takes 512 bytes. cbOut above counts
  // bytes, so the two must not be handled alike.
  DWORD cchErrorStr;
  DWORD cchNeeded;
};
using PDEVQUERYPRINT_INFO = DEVQUERYPRINT_INFO*;

// DrvConvertDevMode modes.
#define CDM_CONVERT 0x01
#define CDM_CONVERT351 0x02
#define CDM_DRIVER_DEFAULT 0x04

// The DrvPrinterEvent event the platform headers leave out.
#define PRINTER_EVENT_CONFIGURATION_CHANGE 0

// Signatures of the entry points, as a host looks them up by name.
using PFN_DrvDocumentPropertySheets = LONG(WINAPI*)(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);
using PFN_DrvDevicePropertySheets = LONG(WINAPI*)(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);
using PFN_DrvDocumentProperties = LONG(WINAPI*)(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pdmOutput,
                                               PDEVMODEW pdmInput, DWORD fMode);
using PFN_DrvAdvancedDocumentProperties = LONG(WINAPI*)(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName,
                                                       PDEVMODEW pdmOutput, PDEVMODEW pdmInput);
using PFN_PrinterProperties = BOOL(WINAPI*)(HWND hWnd, HANDLE hPrinter);
using PFN_DrvConvertDevMode = BOOL(WINAPI*)(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut, PLONG pcbNeeded,
                                            DWORD fMode);
using PFN_DrvDeviceCapabilities = DWORD(WINAPI*)(HANDLE hPrinter, PWSTR pDeviceName, WORD iDevCap, PVOID pvOutput,
                                                 PDEVMODEW pDevMode);
using PFN_DevQueryPrint = BOOL(WINAPI*)(HANDLE hPrinter, LPDEVMODEW pDevMode, DWORD* pResID);
using PFN_DevQueryPrintEx = BOOL(WINAPI*)(PDEVQUERYPRINT_INFO pDQPInfo);
using PFN_DrvPrinterEvent = BOOL(WINAPI*)(LPWSTR pPrinterName, INT DriverEvent, DWORD Flags, LPARAM lParam);
using PFN_DrvUpgradePrinter = BOOL(WINAPI*)(DWORD Level, LPBYTE pDriverUpgradeInfo);

// These checks stand outside the #ifdef, so both builds are held to the same layout. They presume
// 8-byte pointers: with 4-byte ones hPrinter would land at offset 4 and compilation would stop
// here.
static_assert(offsetof(DOCUMENTPROPERTYHEADER, hPrinter) == 8);
static_assert(offsetof(DOCUMENTPROPERTYHEADER, pszPrinterName) == 16);
static_assert(offsetof(DOCUMENTPROPERTYHEADER, pdmIn) == 24);
static_assert(offsetof(DOCUMENTPROPERTYHEADER, pdmOut) == 32);
static_assert(offsetof(DOCUMENTPROPERTYHEADER, cbOut) == 40);
static_assert(offsetof(DOCUMENTPROPERTYHEADER, fMode) == 44);
// fMode starts at 44 and takes 4 bytes, which ends the record at 48, a multiple of 8, so there is
// no tail padding.
static_assert(sizeof(DOCUMENTPROPERTYHEADER) == 48);
static_assert(sizeof(DEVICEPROPERTYHEADER) == 24);
// 4 bytes of WORDs, 4 of padding, three 8-byte pointers and two 4-byte DWORDs: 4 + 4 + 24 + 8 =
// 40.
static_assert(sizeof(DEVQUERYPRINT_INFO) == 40);
