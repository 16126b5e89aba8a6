// Dots of a source bitmap onto a device context, the way every block transfer of the application reaches
// the device: through the driver's copy, blit or stretch hook when it asked for them, else the engine.
#pragma once

#include "platform/engine/device_context.h"

namespace gdi {

// Puts the source rectangle `from` of src onto the rectangle `dest` of the DC with the raster operation
// in bits 16..23 of rop; src may be null when the operation reads no source. Either rectangle may be
// inverted (a mirror when exactly one of them is). Same sizes go to DrvCopyBits (SRCCOPY) or DrvBitBlt,
// other sizes to DrvStretchBlt (SRCCOPY) or a stretch followed by a blit. TRUE also when nothing of it
// shows through the clipping.
BOOL TransferToDc(DeviceContext* dc, RECTL dest, SURFOBJ* src, RECTL from, XLATEOBJ* pxlo, DWORD rop);

}  // namespace gdi
