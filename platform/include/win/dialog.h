// Windows, dialogs from templates, their controls and messages.
#pragma once

#include "win/types.h"

#ifdef _WIN32
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>
#else

using DLGPROC = INT_PTR(CALLBACK*)(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

// The DWORD cast stops sign extension when the result widens to 64 bits: a high word of 0x8000
// gives 0x80000000, not 0xFFFFFFFF80000000. Each half keeps just its low 16 bits.
#define MAKEWPARAM(lo, hi) ((WPARAM)(DWORD)MAKELONG(lo, hi))
#define MAKELPARAM(lo, hi) ((LPARAM)(DWORD)MAKELONG(lo, hi))

// Messages.
#define WM_NULL 0x0000u
#define WM_DESTROY 0x0002u
#define WM_SETFOCUS 0x0007u
#define WM_KILLFOCUS 0x0008u
#define WM_ENABLE 0x000Au
#define WM_SETTEXT 0x000Cu
#define WM_GETTEXT 0x000Du
#define WM_GETTEXTLENGTH 0x000Eu
#define WM_PAINT 0x000Fu
#define WM_CLOSE 0x0010u
#define WM_NOTIFY 0x004Eu
#define WM_INITDIALOG 0x0110u
#define WM_COMMAND 0x0111u
#define WM_SYSCOMMAND 0x0112u
#define WM_HSCROLL 0x0114u
#define WM_VSCROLL 0x0115u
#define WM_USER 0x0400u

#define SC_CLOSE 0xF060u

// Notifications carried in the high word of WM_COMMAND's wParam.
#define BN_CLICKED 0
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_MAXTEXT 0x0501  // a character was refused at the edit's limit
#define CBN_SELCHANGE 1
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_SELENDOK 9

// Scroll codes of WM_HSCROLL / WM_VSCROLL.
#define SB_LINEUP 0
#define SB_LINEDOWN 1
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_ENDSCROLL 8
// The trackbar codes repeat the SB_ values because both arrive through the same scroll messages.
// One switch cannot list both names of a pair, such as SB_ENDSCROLL and TB_ENDTRACK, both 8.
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_ENDTRACK 8

// Window and control styles.
#define WS_OVERLAPPED 0x00000000u
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
// Contains the WS_BORDER bit, so a nonzero mask test also matches a window with just a border;
// compare the masked value with WS_CAPTION itself.
#define WS_CAPTION 0x00C00000u
#define WS_BORDER 0x00800000u
#define WS_VSCROLL 0x00200000u
#define WS_HSCROLL 0x00100000u
#define WS_SYSMENU 0x00080000u
#define WS_GROUP 0x00020000u
#define WS_TABSTOP 0x00010000u
#define WS_EX_CONTEXTHELP 0x00000400u
#define DS_MODALFRAME 0x0080u
#define DS_SETFONT 0x0040u
#define DS_3DLOOK 0x0004u
#define DS_CENTER 0x0800u
// Two bits, 0x40 | 0x08, the first being DS_SETFONT. Test for it by comparing the masked value
// with 0x48.
#define DS_SHELLFONT 0x0048u

// The button kinds are numbers, not flags: BS_AUTOCHECKBOX is 3, which equals BS_DEFPUSHBUTTON |
// BS_CHECKBOX. Mask with BS_TYPEMASK, then compare for equality.
#define BS_PUSHBUTTON 0x0u
#define BS_DEFPUSHBUTTON 0x1u
#define BS_CHECKBOX 0x2u
#define BS_AUTOCHECKBOX 0x3u
#define BS_RADIOBUTTON 0x4u
#define BS_3STATE 0x5u
#define BS_AUTO3STATE 0x6u
#define BS_GROUPBOX 0x7u
#define BS_AUTORADIOBUTTON 0x9u
#define BS_TYPEMASK 0xFu

#define ES_LEFT 0x0000u
#define ES_MULTILINE 0x0004u
#define ES_AUTOHSCROLL 0x0080u
#define ES_READONLY 0x0800u
#define ES_WANTRETURN 0x1000u
#define ES_NUMBER 0x2000u

// These are also enumerated values: SS_ICON, 3, has the bits of both SS_CENTER and SS_RIGHT.
#define SS_LEFT 0x0u
#define SS_CENTER 0x1u
#define SS_RIGHT 0x2u
#define SS_ICON 0x3u
#define SS_BITMAP 0xEu

#define CBS_DROPDOWN 0x2u
// Includes the CBS_DROPDOWN bit, so testing that bit alone cannot tell the two styles apart.
#define CBS_DROPDOWNLIST 0x3u
#define CBS_SORT 0x100u

#define TBS_AUTOTICKS 0x1u
#define TBS_VERT 0x2u
#define TBS_HORZ 0x0u
#define TBS_BOTH 0x8u
#define TBS_NOTICKS 0x10u

#define UDS_WRAP 0x1u
#define UDS_SETBUDDYINT 0x2u
#define UDS_ALIGNRIGHT 0x4u
#define UDS_AUTOBUDDY 0x10u
#define UDS_ARROWKEYS 0x20u
#define UDS_HORZ 0x40u
#define UDS_NOTHOUSANDS 0x80u

// Window classes of the common controls.
#define TRACKBAR_CLASSW WSTR("msctls_trackbar32")
#define UPDOWN_CLASSW WSTR("msctls_updown32")

// Button messages and states.
#define BM_GETCHECK 0x00F0u
#define BM_SETCHECK 0x00F1u
#define BM_GETSTATE 0x00F2u
#define BM_CLICK 0x00F5u
#define BST_UNCHECKED 0x0
#define BST_CHECKED 0x1
// Nonzero like BST_CHECKED, so a three-state button's result must be compared with BST_CHECKED
// rather than used as a truth value.
#define BST_INDETERMINATE 0x2

// Edit messages.
#define EM_GETSEL 0x00B0u
#define EM_SETSEL 0x00B1u
#define EM_LIMITTEXT 0x00C5u
// Same number as EM_LIMITTEXT, so a message switch can have a case for just one of the two names.
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_SETREADONLY 0x00CFu
#define EM_GETLIMITTEXT 0x00D5u

// Combo box messages.
#define CB_ADDSTRING 0x0143u
#define CB_DELETESTRING 0x0144u
#define CB_GETCOUNT 0x0146u
#define CB_GETCURSEL 0x0147u
#define CB_GETLBTEXT 0x0148u
// The length leaves out the terminator, so a buffer for CB_GETLBTEXT needs one more character.
#define CB_GETLBTEXTLEN 0x0149u
#define CB_INSERTSTRING 0x014Au
#define CB_RESETCONTENT 0x014Bu
#define CB_FINDSTRINGEXACT 0x0158u
#define CB_SETCURSEL 0x014Eu
#define CB_GETITEMDATA 0x0150u
#define CB_SETITEMDATA 0x0151u
#define CB_OKAY 0
// Negative, so keep results in a signed type. CB_GETCURSEL also returns it when nothing is
// selected, which makes it a normal answer to handle before using the index.
#define CB_ERR (-1)

// Trackbar messages.
#define TBM_GETPOS (WM_USER + 0)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_GETTIC (WM_USER + 3)
#define TBM_SETTIC (WM_USER + 4)
#define TBM_SETPOS (WM_USER + 5)
// Packs the minimum in the low word of lParam and the maximum in the high word, which limits both
// to 16 bits.
#define TBM_SETRANGE (WM_USER + 6)
#define TBM_SETRANGEMIN (WM_USER + 7)
#define TBM_SETRANGEMAX (WM_USER + 8)
#define TBM_CLEARTICS (WM_USER + 9)
#define TBM_GETNUMTICS (WM_USER + 16)

// Up-down messages.
#define UDM_SETRANGE (WM_USER + 101)
#define UDM_GETRANGE (WM_USER + 102)
#define UDM_SETPOS (WM_USER + 103)
#define UDM_GETPOS (WM_USER + 104)
#define UDM_SETBUDDY (WM_USER + 105)
#define UDM_GETBUDDY (WM_USER + 106)
#define UDM_SETRANGE32 (WM_USER + 111)
#define UDM_GETRANGE32 (WM_USER + 112)
#define UDM_SETPOS32 (WM_USER + 113)
#define UDM_GETPOS32 (WM_USER + 114)

#define MAKEINTRESOURCE MAKEINTRESOURCEW
#define ERROR_RESOURCE_NAME_NOT_FOUND_WINDOW 1814L

extern "C" {
// Runs a modal dialog from the template `lpTemplateName` (a MAKEINTRESOURCEW number) of hInstance and returns
// the value given to EndDialog, or -1 with the last error set when it cannot be made.
PLATFORM_API INT_PTR WINAPI DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                            DLGPROC lpDialogFunc, LPARAM dwInitParam);
// nResult becomes DialogBoxParamW's return value, so passing -1 would look like a failure to
// create the dialog.
PLATFORM_API BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult);
PLATFORM_API HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem);
PLATFORM_API int WINAPI GetDlgCtrlID(HWND hWnd);
PLATFORM_API BOOL WINAPI SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString);
// cchMax counts characters including the terminator, while the returned length excludes it.
PLATFORM_API UINT WINAPI GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax);
PLATFORM_API BOOL WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned);
// Zero is returned both for the text 0 and for text that does not convert; lpTranslated tells them
// apart. With bSigned set, cast the UINT result to int to recover a negative value.
PLATFORM_API UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned);
PLATFORM_API BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
PLATFORM_API UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton);
// Clears the buttons with ids from first to last and checks one, so a group needs consecutive ids
// with no unrelated button between them.
PLATFORM_API BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
PLATFORM_API LRESULT WINAPI SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
PLATFORM_API LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// Returns before the message is handled, so a pointer to the caller's local data may be stale by
// then; SendMessageW waits for the result.
PLATFORM_API BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// Returns the earlier state, not success: nonzero means the window was disabled before.
PLATFORM_API BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable);
PLATFORM_API BOOL WINAPI IsWindowEnabled(HWND hWnd);
PLATFORM_API BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow);
PLATFORM_API BOOL WINAPI IsWindowVisible(HWND hWnd);
PLATFORM_API BOOL WINAPI IsWindow(HWND hWnd);
PLATFORM_API BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString);
PLATFORM_API int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount);
PLATFORM_API HWND WINAPI SetFocus(HWND hWnd);
PLATFORM_API HWND WINAPI GetFocus(void);
PLATFORM_API HWND WINAPI GetParent(HWND hWnd);
// The dialog on top of the calling thread's modal stack, or null.
PLATFORM_API HWND WINAPI GetActiveWindow(void);
PLATFORM_API BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
PLATFORM_API BOOL WINAPI UpdateWindow(HWND hWnd);
// Rectangles in pixels: window rectangles in dialog client coordinates (there is no screen), client
// rectangles from (0, 0).
PLATFORM_API BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect);
PLATFORM_API BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect);
PLATFORM_API BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint);
PLATFORM_API BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint);
// Converts the points in place. A RECT can be passed as two points, with cPoints 2.
PLATFORM_API int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints);
// Converts dialog units to pixels in place, using quarters of the font's base width and eighths of
// its height: with an 8 by 16 base, 50 by 14 units become 100 by 28 pixels.
PLATFORM_API BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect);
}

#define SW_HIDE 0
#define SW_SHOW 5
#endif  // _WIN32
