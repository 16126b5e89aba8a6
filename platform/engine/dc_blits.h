// BitBlt and StretchBlt: dots of one device context's surface onto another's.
#pragma once

#include "platform/engine/device_context.h"

namespace gdi {

// src may be null when the raster operation reads no source. Rectangles in each DC's own dots.
BOOL BlitBetween(DeviceContext* dst, RECTL dest, DeviceContext* src, RECTL from, DWORD rop);

}  // namespace gdi
