// Regions and the clip region of a DC. Results are NULLREGION, SIMPLEREGION, COMPLEXREGION, or 0
// on error.
#pragma once

#include "platform/engine/device_context.h"

namespace gdi {

int RegionType(const engine::Region& region);
int CombineRegions(GdiObject* dst, const GdiObject* a, const GdiObject* b, int mode);
int SetClipRegion(DeviceContext* dc, const GdiObject* region);  // null removes the clipping
int IntersectClip(DeviceContext* dc, RECTL rect);
int ExcludeClip(DeviceContext* dc, RECTL rect);

}  // namespace gdi
