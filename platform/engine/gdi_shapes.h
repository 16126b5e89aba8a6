// Shapes, lines and fills from the application, as driver hook calls (or engine drawing when the
// driver did not hook them).
#pragma once

#include "platform/engine/device_context.h"

namespace gdi {

BOOL DrawRectangle(DeviceContext* dc, RECTL box);
BOOL DrawEllipse(DeviceContext* dc, RECTL box);
BOOL DrawPolygon(DeviceContext* dc, const POINT* points, int count, bool closed);
BOOL DrawLineTo(DeviceContext* dc, LONG x, LONG y);
BOOL FillWithBrush(DeviceContext* dc, RECTL box, const GdiObject* brush, BYTE rop3);
BOOL FillRegion(DeviceContext* dc, const GdiObject* region, const GdiObject* brush);

}  // namespace gdi
