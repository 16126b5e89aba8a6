// Any bytes as the ribbon information file the renderer reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "render/ribbon_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const render::RibbonInfo info = render::ParseRibbonFile(std::string_view(reinterpret_cast<const char*>(data), size));
  if (info.model.size() > 31) std::abort();
  return 0;
}
