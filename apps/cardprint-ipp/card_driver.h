// The one driver, "Quilo Tessel Card Printer": what the printer takes (CR80 cards at 300 dpi, colour or
// black only, one or both sides, the card options) and the callbacks that print its jobs.
#pragma once

#include <pappl/pappl.h>

namespace cardipp {

inline constexpr const char* kDriverName = "quilo_tessel_card";
inline constexpr const char* kDriverDescription = "Quilo Tessel Card Printer";
// A card side: 1024 x 640 dots at 300 dpi, in hundredths of millimetres.
inline constexpr const char* kCardMedia = "om_cr80_54.19x86.7mm";
inline constexpr int kCardWidth = 5419;
inline constexpr int kCardLength = 8670;
// The format the driver prints (PAPPL needs one, and offers it to clients): Apple raster, which PAPPL hands
// over line by line like PWG raster, and the target of the picture filters (PAPPL's own picture filters
// write PWG raster, so ours stay apart). The printer's own job stream is written only by the driver and is
// not taken in: offering it would promise jobs that cannot print.
inline constexpr const char* kDriverFormat = "image/urf";

// The driver list PAPPL offers.
pappl_pr_driver_t* CardDrivers();
inline constexpr int kCardDriverCount = 1;

bool DriverCallback(pappl_system_t* system, const char* driverName, const char* deviceUri, const char* deviceId,
                    pappl_pr_driver_data_t* data, ipp_t** attrs, void* context);

}  // namespace cardipp
