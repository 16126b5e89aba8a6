// Painting a window: its device context, drawn on with the GDI calls of win/gdi.h.
#pragma once

#include "win/types.h"

#ifdef _WIN32
#include <windows.h>
#else

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

#define COLOR_BTNFACE 15

// LoadImageW
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define LR_DEFAULTCOLOR 0x00000000u
#define LR_MONOCHROME 0x00000001u
#define LR_LOADFROMFILE 0x00000010u
#define LR_LOADTRANSPARENT 0x00000020u
#define LR_DEFAULTSIZE 0x00000040u
#define LR_VGACOLOR 0x00000080u
#define LR_LOADMAP3DCOLORS 0x00001000u
#define LR_CREATEDIBSECTION 0x00002000u
#define LR_SHARED 0x00008000u

extern "C" {
// The dialog's device context for its WM_PAINT, background erased when asked; the dialog counts as painted.
PLATFORM_API HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
PLATFORM_API BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
// The same surface outside WM_PAINT. For a control, the dialog's surface (drawing in dialog coordinates).
PLATFORM_API HDC WINAPI GetDC(HWND hWnd);
PLATFORM_API int WINAPI ReleaseDC(HWND hWnd, HDC hDC);
PLATFORM_API DWORD WINAPI GetSysColor(int nIndex);
// Bitmaps only (IMAGE_BITMAP): from a .bmp file with LR_LOADFROMFILE (uncompressed, 1, 4, 8 or 24 bits,
// either row order), else from the module's resources. The result is always a DIB section, of 1 bit for
// one-bit files (keeping their two colours) and with LR_MONOCHROME, else of 24 bits. cx and cy of 0 keep
// the picture's own size; others stretch it (nearest neighbour). Null with the last error set when the
// file is missing, malformed or of a kind not offered. Free it with DeleteObject.
PLATFORM_API HANDLE WINAPI LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad);
}
#endif  // _WIN32
