// Device-independent bitmaps from the application onto the device: a source surface over the
// application's bits and a colour translation, then a copy, blit or stretch hook.
#pragma once

#include "platform/engine/device_context.h"

namespace gdi {

int StretchDib(DeviceContext* dc, RECTL dest, RECTL source, const void* bits, const BITMAPINFO* info, UINT usage,
               DWORD rop);

}  // namespace gdi
