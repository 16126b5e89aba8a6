// Host-side helpers of the graphics engine: a device context on a driver library chosen by path, and
// the engine objects (clip, path, font, text, colour translation) a test hands to the Eng* services.
#pragma once

#include <string>

#include "win/ddi.h"
#include "win/gdi.h"
#include "win/types.h"

namespace host {

// The capabilities of a 96 dots-per-inch 24-bit colour screen of this size: what the window system's
// display driver reports, and a memory DC made for no device.
inline GDIINFO ScreenCaps(LONG width, LONG height) {
  GDIINFO caps{};
  caps.ulVersion = 0x5000;
  caps.ulTechnology = DT_RASDISPLAY;
  caps.ulHorzRes = static_cast<ULONG>(width);
  caps.ulVertRes = static_cast<ULONG>(height);
  caps.ulHorzSize = caps.ulHorzRes * 254 / 960;  // tenths of a millimetre at 96 dots per inch
  caps.ulVertSize = caps.ulVertRes * 254 / 960;
  caps.cBitsPixel = 24;
  caps.cPlanes = 1;
  caps.ulNumColors = static_cast<ULONG>(-1);
  caps.ulLogPixelsX = 96;
  caps.ulLogPixelsY = 96;
  caps.ulAspectX = 1;
  caps.ulAspectY = 1;
  caps.ulAspectXY = 1;
  caps.szlPhysSize = SIZEL{width, height};
  return caps;
}

struct DriverDcOptions {
  // The printer name the driver gets as pwszDeviceName (may be null).
  LPCWSTR deviceName = nullptr;
  // When true, StartDocW/EndPage/EndDoc/AbortDoc also drive the spooler job on hPrinter
  // (StartDocPrinterW ... EndDocPrinter), as a DC made by CreateDCW does. The handle stays the
  // caller's either way: DeleteDC never closes it.
  bool driveSpooler = false;
};

// A printer DC on the rendering library at driverPath, enabled with devmode (may be null) and with
// hPrinter handed to the driver as hDriver. Null with the last error set on failure.
PLATFORM_API HDC CreateDriverDC(LPCWSTR driverPath, HANDLE hPrinter, const DEVMODEW* devmode,
                                const DriverDcOptions& options = {});

// The surface the driver returned from DrvEnableSurface, and its device record.
PLATFORM_API HSURF DcSurface(HDC hdc);
PLATFORM_API DHPDEV DcDevice(HDC hdc);

// Clip objects: no rectangles gives DC_TRIVIAL, one DC_RECT, more DC_COMPLEX (their union;
// right and bottom exclusive).
PLATFORM_API CLIPOBJ* CreateClipObject(const RECTL* rects, ULONG count);
PLATFORM_API void DeleteClipObject(CLIPOBJ* pco);

// A path through points in device dots (one figure), closed or open.
PLATFORM_API PATHOBJ* CreatePolygonPath(const POINTL* points, ULONG count, bool closed);
PLATFORM_API void DeletePathObject(PATHOBJ* ppo);

// A realised font (fontconfig match of the face name, weight, italic and height).
PLATFORM_API FONTOBJ* CreateFontObject(const LOGFONTW& font);
PLATFORM_API void DeleteFontObject(FONTOBJ* pfo);

// The characters of text (each once, in order) that the font cannot draw with its own face nor any
// fallback face fontconfig offers for it: those print as the missing-glyph box.
PLATFORM_API std::u32string CharactersWithoutFont(const LOGFONTW& font, LPCWSTR text, ULONG count);

// A text run of the font laid out from origin (the first glyph's origin on the baseline). With
// glyphIndices the text holds glyph indices and the run carries SO_GLYPHINDEX_TEXTOUT.
PLATFORM_API STROBJ* CreateStringObject(FONTOBJ* pfo, LPCWSTR text, ULONG count, POINTL origin,
                                        bool glyphIndices);
PLATFORM_API void DeleteStringObject(STROBJ* pstro);

// A colour translation from source indexes to device colours 0x00BBGGRR.
PLATFORM_API XLATEOBJ* CreateTableXlate(const ULONG* colors, ULONG count);
PLATFORM_API void DeleteXlateObject(XLATEOBJ* pxlo);

// A hatch pattern brush (iSolidColor 0xFFFFFFFF): hatch lines in fore, the rest in back when
// opaque, untouched otherwise.
PLATFORM_API BRUSHOBJ* CreateHatchBrushObject(int hatch, COLORREF fore, COLORREF back, bool opaque);
PLATFORM_API void DeleteBrushObject(BRUSHOBJ* pbo);

}  // namespace host
