// Painting a window: its device context, drawn on with the GDI calls of win/gdi.h.
#pragma once

#include "win/types.h"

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

extern "C" {
// The dialog's device context for its WM_PAINT, background erased when asked; the dialog counts as painted.
PLATFORM_API HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
PLATFORM_API BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
// The same surface outside WM_PAINT. For a control, the dialog's surface (drawing in dialog coordinates).
PLATFORM_API HDC WINAPI GetDC(HWND hWnd);
PLATFORM_API int WINAPI ReleaseDC(HWND hWnd, HDC hDC);
PLATFORM_API DWORD WINAPI GetSysColor(int nIndex);
}
