// Bitmap objects of the application: an engine surface of 1 or 24 bits per dot behind an HBITMAP.
#pragma once

#include <vector>

#include "platform/engine/gdi_objects.h"
#include "win/gdi.h"

namespace gdi {

// A device bitmap, all dots clear (black). Null with the last error set when the size is refused.
GdiObject* NewBitmap(LONG width, LONG height, ULONG format);
// A DIB section for the header's layout; a one-bit one keeps the colours of the table behind the header.
GdiObject* NewDibSection(const BITMAPINFO* info, void** bits);

GdiObject* FindBitmap(HGDIOBJ h);
SIZEL BitmapSize(const GdiObject* bitmap);
ULONG BitmapFormat(const GdiObject* bitmap);

// GetObjectW of a bitmap: the bytes written (or needed, with out null), 0 when size is too small.
int BitmapRecord(const GdiObject* bitmap, int size, void* out);

// The colours a one-bit bitmap's dots stand for when drawn with the text and background colours given
// (its own colours for a DIB section).
std::vector<ULONG> OneBitColors(const GdiObject* bitmap, COLORREF text, COLORREF background);

}  // namespace gdi
