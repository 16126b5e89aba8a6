// PNG and JPEG documents decoded by the same picture loader cardprint uses (bounded in size, errors end
// the decoding) and handed to PAPPL's image placement, which turns, scales and copies them onto the card
// and feeds the driver's raster callbacks. It takes the place of PAPPL's own decoders, which loop for
// ever on a damaged PNG.
#pragma once

#include <pappl/pappl.h>

namespace cardipp {

// Largest picture taken, on either side (a card side is 1024 dots long).
inline constexpr int kMaxPictureDots = 8192;

// Registers the filters from image/png and image/jpeg to the driver's own format, which PAPPL looks for
// before its raster filters.
void AddPictureFilters(pappl_system_t* system, const char* driverFormat);

}  // namespace cardipp
