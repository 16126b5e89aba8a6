// Rows of a bitmap object copied to and from an application's device-independent bitmap (GetDIBits,
// SetDIBits).
#pragma once

#include "platform/engine/gdi_objects.h"
#include "win/gdi.h"

namespace gdi {

// The lines copied, or 0 with the last error set. With bits null: the header (whole when biBitCount is 0)
// and the colour table are filled and the bitmap's height returned.
int ReadDibRows(const GdiObject* bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage);
int WriteDibRows(GdiObject* bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);

}  // namespace gdi
