// The common property sheet service: sheets described as data (header, option items, option types and
// parameters) with one callback of the caller.
#pragma once

#include <cstddef>

#include "win/dialog.h"
#include "win/types.h"

#ifdef _WIN32
#include <windows.h>
#include <compstui.h>
#else

// A caller describes its sheet as COMPROPSHEETUI data: an array of OPTITEM rows, whose OPTTYPE and
// OPTPARAM records give the choices. CommonPropertySheetUIW calls the provider function with a
// PROPSHEETUI_INFO, and the provider adds its sheet through the pfnComPropSheet found there. While
// the sheet is open, the service reports user actions through pfnCallBack with a CPSUICBPARAM, and
// the callback's return value says what to do next. The records refer to one another, so OPTITEM
// and CPSUICBPARAM are declared before their contents.
struct OPTITEM;
struct CPSUICBPARAM;
using POPTITEM = OPTITEM*;
using PCPSUICBPARAM = CPSUICBPARAM*;
using _CPSUICALLBACK = LONG(CALLBACK*)(PCPSUICBPARAM pCPSUICBParam);

// An element of the array behind OPTTYPE::pOptParam, whose meaning depends on OPTTYPE::Type. An
// up-down from 1 to 99 has pOptParam[1].IconID = 1 and pOptParam[1].lParam = 99.
struct OPTPARAM {
  WORD cbSize;
  BYTE Flags;
  BYTE Style;  // push buttons: PUSHBUTTON_TYPE_*
  LPWSTR pData;  // option text; push button of the dialog kind: its DLGPROC
  ULONG_PTR IconID;  // up-down: second parameter holds the low end of the range here
  LPARAM lParam;     // push button of the dialog kind: its dialog template number; up-down: the high end of the range
  ULONG_PTR dwReserved[2];
};
using POPTPARAM = OPTPARAM*;

#define OPTPF_HIDE 0x01
#define OPTPF_DISABLED 0x02
#define OPTPF_ICONID_AS_HICON 0x04
#define OPTPF_OVERLAY_WARNING_ICON 0x08
#define OPTPF_USE_HDLGTEMPLATE 0x40

// Values for OPTPARAM::Style, not bits. A zeroed parameter is therefore the dialog kind, which
// needs pData and lParam filled.
#define PUSHBUTTON_TYPE_DLGPROC 0
#define PUSHBUTTON_TYPE_CALLBACK 1

// The Type here also decides how OPTITEM's selection union is read, so the two records must be
// changed together.
struct OPTTYPE {
  WORD cbSize;
  BYTE Type;  // TVOT_*
  BYTE Flags;
  WORD Count;
  WORD BegCtrlID;
  POPTPARAM pOptParam;
  WORD Style;
  WORD wReserved[3];
  ULONG_PTR dwReserved[3];
};
using POPTTYPE = OPTTYPE*;

// An edit box keeps its text in OPTITEM::pSel; the list kinds keep an option index in Sel, and an
// up-down its number.
#define TVOT_2STATES 0
#define TVOT_3STATES 1
#define TVOT_UDARROW 2
#define TVOT_TRACKBAR 3
#define TVOT_SCROLLBAR 4
#define TVOT_LISTBOX 5
#define TVOT_COMBOBOX 6
#define TVOT_EDITBOX 7
#define TVOT_PUSHBUTTON 8
#define TVOT_CHKBOX 9

#define OPTTF_TYPE_DISABLED 0x01
#define OPTTF_NOSPACE_BEFORE_POSTFIX 0x02

// Belongs in OPTTYPE::Style; the OPTTF_ bits above go in OPTTYPE::Flags.
#define OTS_PUSH_ENABLE_ALWAYS 0x0080

// Standard icons of the common property sheet, the ones the driver shows.
#define IDI_CPSUI_EMPTY 64000
#define IDI_CPSUI_OFF 64007
#define IDI_CPSUI_ON 64008
#define IDI_CPSUI_PAPER_OUTPUT 64009
#define IDI_CPSUI_PORTRAIT 64022
#define IDI_CPSUI_LANDSCAPE 64023
#define IDI_CPSUI_ROT_LAND 64024
#define IDI_CPSUI_TRANSPARENT 64029
#define IDI_CPSUI_DUPLEX_HORZ 64032
#define IDI_CPSUI_MONO 64039
#define IDI_CPSUI_COLOR 64040
#define IDI_CPSUI_DITHER_LINEART 64044
#define IDI_CPSUI_HTCLRADJ 64047
#define IDI_CPSUI_DEVICE_FEATURE 64080
#define IDI_CPSUI_ROLL_PAPER 64091

// Flags tags both unions: EPF_PUSH_TYPE_DLGPROC selects DlgProc over pfnCallBack, and
// EPF_USE_HDLGTEMPLATE selects hDlgTemplate over DlgTemplateID.
struct EXTPUSH {
  WORD cbSize;
  WORD Flags;  // EPF_*
  LPWSTR pTitle;
  union {
    DLGPROC DlgProc;
    INT_PTR(WINAPI* pfnCallBack)();
  };
  ULONG_PTR IconID;
  union {
    WORD DlgTemplateID;
    HANDLE hDlgTemplate;
  };
  ULONG_PTR dwReserved[3];
};
using PEXTPUSH = EXTPUSH*;

// Bits to combine: 0x0081 means a dialog procedure whose template is given by handle.
#define EPF_PUSH_TYPE_DLGPROC 0x0001
#define EPF_INCL_SETUP_TITLE 0x0002
#define EPF_NO_DOT_DOT_DOT 0x0004
#define EPF_ICONID_AS_HICON 0x0008
#define EPF_USE_HDLGTEMPLATE 0x0080

// One row of the sheet. The tree is a flat array in display order: a row with a higher Level
// belongs under the nearest earlier row with a lower one, so moving a row can change its parent.
struct OPTITEM {
  WORD cbSize;
  BYTE Level;
  BYTE DlgPageIdx;
  DWORD Flags;  // OPTIF_*
  ULONG_PTR UserData;
  LPWSTR pName;
  // Sel fills half of the eight bytes pSel takes, so writing Sel over a pointer leaves a mixed
  // value.
  union {
    LONG Sel;
    LPWSTR pSel;
  };
  // OPTIF_EXT_IS_EXTPUSH in Flags says that this is pExtPush; without it the pointer means an
  // extended check box.
  union {
    void* pExtChkBox;
    PEXTPUSH pExtPush;
  };
  POPTTYPE pOptType;
  DWORD HelpIndex;
  BYTE DMPubID;
  BYTE UserItemID;
  WORD wReserved;
  void* pOIExt;
  ULONG_PTR dwReserved[3];
};

// OPTIF_CALLBACK asks for a callback when the item changes. OPTIF_CHANGED marks items the callback
// itself has altered, so that they are shown afresh.
#define OPTIF_COLLAPSE 0x00000001
#define OPTIF_HIDE 0x00000002
#define OPTIF_CALLBACK 0x00000004
#define OPTIF_CHANGED 0x00000008
#define OPTIF_CHANGEONCE 0x00000010
#define OPTIF_DISABLED 0x00000020
#define OPTIF_ECB_CHECKED 0x00000040
#define OPTIF_EXT_HIDE 0x00000080
#define OPTIF_EXT_DISABLED 0x00000100
#define OPTIF_SEL_AS_HICON 0x00000200
#define OPTIF_EXT_IS_EXTPUSH 0x00000400
#define OPTIF_NO_GROUPBOX_NAME 0x00000800

#define DMPUB_NONE 0
#define DMPUB_ORIENTATION 1
#define DMPUB_SCALE 2
#define DMPUB_COPIES_COLLATE 3

// Left incomplete: pointers to it can be passed around, but its members cannot be reached here.
struct DLGPAGE;
using PDLGPAGE = DLGPAGE*;
// Small numbers in pointer form that name standard page sets. Compare pDlgPage with them before
// treating it as an address.
#define CPSUI_PDLGPAGE_DOCPROP ((PDLGPAGE)(ULONG_PTR)1)
#define CPSUI_PDLGPAGE_ADVDOCPROP ((PDLGPAGE)(ULONG_PTR)2)
#define CPSUI_PDLGPAGE_PRINTERPROP ((PDLGPAGE)(ULONG_PTR)3)
#define CPSUI_PDLGPAGE_TREEVIEWONLY ((PDLGPAGE)(ULONG_PTR)4)

// The description of one sheet. cOptItem and cDlgPage are the lengths of the arrays at pOptItem
// and pDlgPage, and being WORDs they stop at 65535.
struct COMPROPSHEETUI {
  WORD cbSize;
  WORD Flags;  // CPSUIF_*
  HINSTANCE hInstCaller;
  LPWSTR pCallerName;
  ULONG_PTR UserData;
  LPWSTR pHelpFile;
  _CPSUICALLBACK pfnCallBack;
  POPTITEM pOptItem;
  PDLGPAGE pDlgPage;
  WORD cOptItem;
  WORD cDlgPage;
  ULONG_PTR IconID;  // a resource number, or an HICON with CPSUIF_ICONID_AS_HICON
  LPWSTR pOptItemName;
  WORD CallerVersion;
  WORD OptItemVersion;
  ULONG_PTR dwReserved[4];
};
using PCOMPROPSHEETUI = COMPROPSHEETUI*;

// Without CPSUIF_UPDATE_PERMISSION the sheet is for viewing. CPSUIF_ABOUT_CALLBACK routes the
// About button to the callback as CPSUICB_REASON_ABOUT.
#define CPSUIF_UPDATE_PERMISSION 0x0001
#define CPSUIF_ICONID_AS_HICON 0x0002
#define CPSUIF_ABOUT_CALLBACK 0x0004

// What the callback receives. pCurItem points at the item concerned and already holds the new
// selection; the union keeps the previous one, read as Sel or pSel according to the item's type.
struct CPSUICBPARAM {
  WORD cbSize;
  WORD Reason;  // CPSUICB_REASON_*
  HWND hDlg;
  POPTITEM pOptItem;
  WORD cOptItem;
  WORD Flags;
  POPTITEM pCurItem;
  union {
    LONG OldSel;
    LPWSTR pOldSel;
  };
  ULONG_PTR UserData;
  ULONG_PTR Result;
};

#define CPSUICB_REASON_SEL_CHANGED 0
#define CPSUICB_REASON_PUSHBUTTON 1
#define CPSUICB_REASON_ECB_CHANGED 2
#define CPSUICB_REASON_DLGPROC 3
#define CPSUICB_REASON_UNDO_CHANGES 4
#define CPSUICB_REASON_EXTPUSH 5
#define CPSUICB_REASON_APPLYNOW 6
#define CPSUICB_REASON_OPTITEM_SETFOCUS 7
#define CPSUICB_REASON_ITEMS_REVERTED 8
#define CPSUICB_REASON_ABOUT 9

// Return values of the callback. After changing a few items it returns OPTIF_CHANGED, after wider
// changes REINIT_ITEMS; NO_APPLY_EXIT in answer to APPLYNOW keeps the sheet open.
#define CPSUICB_ACTION_NONE 0
#define CPSUICB_ACTION_OPTIF_CHANGED 1
#define CPSUICB_ACTION_REINIT_ITEMS 2
#define CPSUICB_ACTION_NO_APPLY_EXIT 3
#define CPSUICB_ACTION_ITEMS_APPLIED 4

// The sheet-level protocol between the service and a sheet provider.
using PFNCOMPROPSHEET = LONG_PTR(CALLBACK*)(HANDLE hComPropSheet, UINT Function, LPARAM lParam1, LPARAM lParam2);

// Passed to the provider on its successive calls. UserData is where the provider keeps its own
// state from INIT until DESTROY.
struct PROPSHEETUI_INFO {
  WORD cbSize;
  WORD Version;
  WORD Flags;
  WORD Reason;  // PROPSHEETUI_REASON_*
  HANDLE hComPropSheet;
  PFNCOMPROPSHEET pfnComPropSheet;
  LPARAM lParamInit;
  ULONG_PTR UserData;
  ULONG_PTR Result;
};
using PPROPSHEETUI_INFO = PROPSHEETUI_INFO*;

using PFNPROPSHEETUI = LONG(CALLBACK*)(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);

// The numbers are not the call order: SET_RESULT (3) comes before DESTROY (2), so the result must
// be stored before state is freed.
#define PROPSHEETUI_REASON_INIT 0
#define PROPSHEETUI_REASON_GET_INFO_HEADER 1
#define PROPSHEETUI_REASON_DESTROY 2
#define PROPSHEETUI_REASON_SET_RESULT 3

#define PROPSHEETUI_INFO_VERSION 0x0100

// With PROPSHEETUI_REASON_SET_RESULT the provider's lParam points here, and the provider passes
// Result on through PROPSHEETUI_INFO::Result.
struct SETRESULT_INFO {
  WORD cbSize;
  WORD wReserved;
  HANDLE hSetResult;
  LRESULT Result;
};
using PSETRESULT_INFO = SETRESULT_INFO*;

// Values for the Function argument of pfnComPropSheet. The records above hold wide strings, so the
// unsuffixed name maps to the W form.
#define CPSFUNC_ADD_HPROPSHEETPAGE 0
#define CPSFUNC_ADD_PROPSHEETPAGEW 1
#define CPSFUNC_ADD_PCOMPROPSHEETUIA 2
#define CPSFUNC_ADD_PCOMPROPSHEETUIW 3
#define CPSFUNC_ADD_PFNPROPSHEETUIA 4
#define CPSFUNC_ADD_PFNPROPSHEETUIW 5
#define CPSFUNC_ADD_PCOMPROPSHEETUI CPSFUNC_ADD_PCOMPROPSHEETUIW

#define CPSUI_CANCEL 0
#define CPSUI_OK 1

#define ERR_CPSUI_GETLASTERROR (-1)

extern "C" {
// Shows the sheets that pfnPropSheetUI adds and returns CPSUI_OK or CPSUI_CANCEL in *pResult; the result is
// less than 0 when no sheet could be shown.
PLATFORM_API LONG WINAPI CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam,
                                                LPDWORD pResult);
}
#endif  // _WIN32

// These checks stand outside the platform switch and so test the system header too. They assume
// 8-byte pointers: the first members of OPTPARAM take 4 bytes, and padding moves pData to 8.
static_assert(offsetof(OPTPARAM, pData) == 8);
static_assert(offsetof(OPTPARAM, IconID) == 16);
static_assert(offsetof(OPTPARAM, lParam) == 24);
static_assert(sizeof(OPTPARAM) == 48);
static_assert(offsetof(OPTTYPE, Count) == 4);
static_assert(offsetof(OPTTYPE, pOptParam) == 8);
static_assert(offsetof(OPTTYPE, Style) == 16);
static_assert(sizeof(OPTTYPE) == 48);
static_assert(offsetof(EXTPUSH, pTitle) == 8);
static_assert(offsetof(EXTPUSH, DlgProc) == 16);
static_assert(offsetof(EXTPUSH, IconID) == 24);
static_assert(offsetof(EXTPUSH, DlgTemplateID) == 32);
static_assert(sizeof(EXTPUSH) == 64);
// The two 8-byte unions sit at 24 and 32. A member added or widened before them would shift what a
// separately built driver reads.
static_assert(offsetof(OPTITEM, Flags) == 4);
static_assert(offsetof(OPTITEM, UserData) == 8);
static_assert(offsetof(OPTITEM, pName) == 16);
static_assert(offsetof(OPTITEM, Sel) == 24);
static_assert(offsetof(OPTITEM, pExtPush) == 32);
static_assert(offsetof(OPTITEM, pOptType) == 40);
static_assert(offsetof(OPTITEM, HelpIndex) == 48);
static_assert(offsetof(OPTITEM, DMPubID) == 52);
static_assert(offsetof(OPTITEM, UserItemID) == 53);
static_assert(offsetof(OPTITEM, pOIExt) == 56);
static_assert(sizeof(OPTITEM) == 88);
static_assert(offsetof(COMPROPSHEETUI, hInstCaller) == 8);
static_assert(offsetof(COMPROPSHEETUI, pfnCallBack) == 40);
static_assert(offsetof(COMPROPSHEETUI, pOptItem) == 48);
static_assert(offsetof(COMPROPSHEETUI, cOptItem) == 64);
static_assert(offsetof(COMPROPSHEETUI, IconID) == 72);
static_assert(offsetof(COMPROPSHEETUI, pOptItemName) == 80);
static_assert(offsetof(COMPROPSHEETUI, CallerVersion) == 88);
static_assert(sizeof(COMPROPSHEETUI) == 128);
static_assert(offsetof(CPSUICBPARAM, hDlg) == 8);
static_assert(offsetof(CPSUICBPARAM, pOptItem) == 16);
static_assert(offsetof(CPSUICBPARAM, cOptItem) == 24);
static_assert(offsetof(CPSUICBPARAM, pCurItem) == 32);
static_assert(offsetof(CPSUICBPARAM, OldSel) == 40);
static_assert(offsetof(CPSUICBPARAM, UserData) == 48);
static_assert(sizeof(CPSUICBPARAM) == 64);
static_assert(offsetof(PROPSHEETUI_INFO, Reason) == 6);
static_assert(offsetof(PROPSHEETUI_INFO, hComPropSheet) == 8);
static_assert(offsetof(PROPSHEETUI_INFO, pfnComPropSheet) == 16);
static_assert(offsetof(PROPSHEETUI_INFO, lParamInit) == 24);
static_assert(offsetof(PROPSHEETUI_INFO, UserData) == 32);
static_assert(offsetof(PROPSHEETUI_INFO, Result) == 40);
static_assert(sizeof(PROPSHEETUI_INFO) == 48);
static_assert(offsetof(SETRESULT_INFO, hSetResult) == 8);
static_assert(offsetof(SETRESULT_INFO, Result) == 16);
