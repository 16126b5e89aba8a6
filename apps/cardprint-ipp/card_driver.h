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
// The driver's own format (PAPPL needs one): the printer's job stream, which only the driver writes.
inline constexpr const char* kRawFormat = "application/vnd.quilo-tessel-card-stream";

// The driver list PAPPL offers.
pappl_pr_driver_t* CardDrivers();
inline constexpr int kCardDriverCount = 1;

bool DriverCallback(pappl_system_t* system, const char* driverName, const char* deviceUri, const char* deviceId,
                    pappl_pr_driver_data_t* data, ipp_t** attrs, void* context);

}  // namespace cardipp
