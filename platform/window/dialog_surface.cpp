// Each dialog paints into a surface of the graphics engine, made through the window system's display driver,
// so every GDI call draws there as it would on a screen.
#include <algorithm>
#include <string>
#include <vector>

#include "host/engine.h"
#include "platform/window/window_objects.h"
#include "win/ddi.h"
#include "win/gdi.h"
#include "win/module.h"
#include "win/paint.h"

namespace window {
namespace {

// Looks for the display driver beside the module that holds this very code, so the two files must
// be installed in the same directory.
std::u16string DisplayDriverPath() {
  HMODULE self = nullptr;
  // The address of this function tells the loader which module is meant. The reference count stays
  // unchanged, so the handle must not be freed.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&DisplayDriverPath), &self);
  WCHAR path[MAX_PATH] = {};
  DWORD length = self == nullptr ? 0 : GetModuleFileNameW(self, path, MAX_PATH);
  std::u16string file(path, length);
  std::size_t slash = file.find_last_of(u'/');
  // The slash is kept: "/a/b/x.so" gives "/a/b/" and the driver's name. If the module's path is
  // not known or has no slash, the bare name is left.
  return (slash == std::u16string::npos ? std::u16string() : file.substr(0, slash + 1)) +
         WSTR("libplatform_display_driver.so");
}

}  // namespace

HDC SurfaceDc(Dialog* dialog) {
  // The surface is made on first demand and then kept. surfaceFailed remembers a failed attempt,
  // so later paints do not try again, and a dialog without area gets no surface; in both cases the
  // result is null.
  if (dialog->surfaceDc != nullptr || dialog->surfaceFailed || dialog->width <= 0 || dialog->height <= 0) {
    return dialog->surfaceDc;
  }
  DEVMODEW size{};
  size.dmSize = sizeof(DEVMODEW);
  size.dmPelsWidth = static_cast<DWORD>(dialog->width);
  size.dmPelsHeight = static_cast<DWORD>(dialog->height);
  std::u16string driver = DisplayDriverPath();
  dialog->surfaceDc = host::CreateDriverDC(driver.c_str(), nullptr, &size);
  dialog->surfaceFailed = dialog->surfaceDc == nullptr;
  // A new surface is erased at once, so parts nobody paints show the dialog background.
  if (dialog->surfaceDc != nullptr) EraseSurface(dialog);
  return dialog->surfaceDc;
}

void EraseSurface(Dialog* dialog) {
  if (dialog->surfaceDc == nullptr) return;
  SURFOBJ* surface = EngLockSurface(host::DcSurface(dialog->surfaceDc));
  if (surface == nullptr) return;
  for (LONG y = 0; y < surface->sizlBitmap.cy; ++y) {
    // lDelta is the distance in bytes from one row to the next. Rows may be padded, so their
    // starts must be reckoned from it and not from the width times 3.
    BYTE* row = static_cast<BYTE*>(surface->pvScan0) + y * surface->lDelta;
    for (LONG x = 0; x < surface->sizlBitmap.cx; ++x) {
      // A pixel is three bytes in the order blue, green, red, so the colour is stored from its
      // last part to its first.
      row[x * 3] = GetBValue(kDialogBackground);
      row[x * 3 + 1] = GetGValue(kDialogBackground);
      row[x * 3 + 2] = GetRValue(kDialogBackground);
    }
  }
  EngUnlockSurface(surface);
}

COLORREF SurfacePixel(Dialog* dialog, int x, int y) {
  // A point outside the dialog gets an invalid colour, while one inside without a surface reads as
  // background. Looking at a pixel does not create the surface.
  if (x < 0 || y < 0 || x >= dialog->width || y >= dialog->height) return CLR_INVALID_WINDOW;
  if (dialog->surfaceDc == nullptr) return kDialogBackground;
  SURFOBJ* surface = EngLockSurface(host::DcSurface(dialog->surfaceDc));
  if (surface == nullptr) return kDialogBackground;
  COLORREF color = kDialogBackground;
  if (x < surface->sizlBitmap.cx && y < surface->sizlBitmap.cy) {
    const BYTE* pixel = static_cast<const BYTE*>(surface->pvScan0) + y * surface->lDelta + x * 3;
    color = RGB(pixel[2], pixel[1], pixel[0]);
  }
  // The colour has been copied out by now; the pixel pointer must not be used after the unlock.
  EngUnlockSurface(surface);
  return color;
}

std::vector<COLORREF> SurfacePixels(Dialog* dialog) {
  if (dialog->width <= 0 || dialog->height <= 0) return {};
  std::vector<COLORREF> pixels(static_cast<std::size_t>(dialog->width) * static_cast<std::size_t>(dialog->height),
                               kDialogBackground);
  SURFOBJ* surface = dialog->surfaceDc == nullptr ? nullptr : EngLockSurface(host::DcSurface(dialog->surfaceDc));
  if (surface == nullptr) return pixels;
  // The surface and the dialog may differ in size, so just the part they share is copied. The rest
  // keeps the background the vector was filled with.
  const LONG rows = std::min<LONG>(surface->sizlBitmap.cy, dialog->height);
  const LONG columns = std::min<LONG>(surface->sizlBitmap.cx, dialog->width);
  for (LONG y = 0; y < rows; ++y) {
    const BYTE* row = static_cast<const BYTE*>(surface->pvScan0) + y * surface->lDelta;
    for (LONG x = 0; x < columns; ++x) {
      // Rows lie one after another at the dialog's width, whatever the surface's is: with a width
      // of 200, the pixel at 5, 2 goes to index 405.
      pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(dialog->width) + static_cast<std::size_t>(x)] =
          RGB(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
    }
  }
  EngUnlockSurface(surface);
  return pixels;
}

void ReleaseSurface(Dialog* dialog) {
  if (dialog->surfaceDc != nullptr) DeleteDC(dialog->surfaceDc);
  // Clearing the field makes a second release do nothing and lets SurfaceDc make a new surface if
  // it is asked again.
  dialog->surfaceDc = nullptr;
}

}  // namespace window

extern "C" {

PLATFORM_API HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
  window::Dialog* dialog = window::DialogOf(hWnd);
  if (dialog == nullptr || lpPaint == nullptr) return nullptr;
  HDC hdc = window::SurfaceDc(dialog);
  *lpPaint = PAINTSTRUCT{};
  lpPaint->hdc = hdc;
  // The wish to erase is reported before the flag is cleared, so paint code still learns of it
  // although the background is redrawn below.
  lpPaint->fErase = dialog->erase ? TRUE : FALSE;
  lpPaint->rcPaint = RECT{0, 0, dialog->width, dialog->height};
  if (dialog->erase) window::EraseSurface(dialog);
  dialog->erase = false;
  dialog->invalid = false;
  // This stays set until EndPaint and holds UpdateWindow back meanwhile, so each BeginPaint needs
  // its EndPaint or later updates are not painted.
  dialog->painting = true;
  return hdc;
}

PLATFORM_API BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT*) {
  window::Dialog* dialog = window::DialogOf(hWnd);
  if (dialog == nullptr) return FALSE;
  dialog->painting = false;
  return TRUE;
}

PLATFORM_API HDC WINAPI GetDC(HWND hWnd) {
  window::Dialog* dialog = window::DialogOf(hWnd);
  // The same DC that BeginPaint hands out, so what is drawn outside a paint lands on the same
  // surface.
  return dialog == nullptr ? nullptr : window::SurfaceDc(dialog);
}

PLATFORM_API int WINAPI ReleaseDC(HWND hWnd, HDC hDC) {
  window::Dialog* dialog = window::DialogOf(hWnd);
  // Nothing is freed, since the DC lives until ReleaseSurface. The result just tells whether hDC
  // is the one this dialog uses.
  return dialog != nullptr && hDC == dialog->surfaceDc ? 1 : 0;
}

PLATFORM_API DWORD WINAPI GetSysColor(int nIndex) {
  // The button face has the colour EraseSurface fills with, so areas painted in it blend into the
  // dialog. Every other index gives white.
  return nIndex == COLOR_BTNFACE ? window::kDialogBackground : RGB(255, 255, 255);
}

}  // extern "C"
