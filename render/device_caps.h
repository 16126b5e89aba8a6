// What the driver tells the engine about the card device.
#pragma once

#include "win/ddi.h"

namespace render {

void FillGdiInfo(GDIINFO& info, bool portrait);
void FillDevInfo(DEVINFO& info, HPALETTE palette);

}  // namespace render
