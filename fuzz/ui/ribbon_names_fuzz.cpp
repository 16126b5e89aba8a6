// Any text as the ribbon names file beside the driver, looked up for a code taken from the input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/settings/ribbon_detection.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const WORD code = static_cast<WORD>(data[0] | data[1] << 8);
  cardprops::RibbonNameFromFile(std::string(reinterpret_cast<const char*>(data) + 2, size - 2), code);
  return 0;
}
