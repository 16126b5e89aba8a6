// Memory device contexts: no driver, drawing into the bitmap selected into them.
#pragma once

#include "platform/engine/device_context.h"

namespace gdi {

// A memory DC with the capabilities of `like` (the screen's when null) and its own one-dot monochrome bitmap.
DeviceContext* NewMemoryDc(const DeviceContext* like);
// Gives its selections back (the application's bitmap is free again) and frees the DC.
void DeleteMemoryDc(DeviceContext* dc);
// Selects a bitmap into a memory DC and returns the one it replaces; null with the last error set when dc
// is not a memory DC or the bitmap is selected into another DC.
GdiObject* SelectBitmap(DeviceContext* dc, GdiObject* bitmap);
// The dot format of a bitmap compatible with the DC.
ULONG CompatibleFormat(const DeviceContext* dc);

}  // namespace gdi
