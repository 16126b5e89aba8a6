#include "render/platform_seams.h"

namespace render {

PlatformSeams& Seams() {
  static PlatformSeams seams{};
  return seams;
}

}  // namespace render
