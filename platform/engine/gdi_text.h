// Application text: runs laid out with the selected font and handed to the driver as text objects.
#pragma once

#include "platform/engine/device_context.h"

namespace gdi {

// The most characters one call takes; longer runs are refused, not cut.
inline constexpr UINT kMaxRunLength = 8192;

BOOL DrawText(DeviceContext* dc, LONG x, LONG y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
              const INT* dx);
BOOL TextExtent(DeviceContext* dc, LPCWSTR text, int count, SIZE* size);
DWORD GlyphIndices(DeviceContext* dc, LPCWSTR text, int count, LPWORD glyphs, DWORD flags);

}  // namespace gdi
