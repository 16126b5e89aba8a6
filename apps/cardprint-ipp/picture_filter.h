// PNG and JPEG documents decoded by the same picture loader cardprint uses (errors end the decoding),
// shrunk while they are read to the dots the card shows of them, and handed to PAPPL's image placement,
// which turns, scales and copies them onto the card and feeds the driver's raster callbacks. It takes the
// place of PAPPL's own decoders, which loop for ever on a damaged PNG and hold the whole picture.
#pragma once

#include <pappl/pappl.h>

namespace cardipp {

// Registers the filters from image/png and image/jpeg to the driver's own format, which PAPPL looks for
// before its raster filters.
void AddPictureFilters(pappl_system_t* system, const char* driverFormat);

}  // namespace cardipp
