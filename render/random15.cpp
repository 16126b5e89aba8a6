#include "render/random15.h"

namespace render {
namespace {
std::uint32_t gState = 1;
}

int NextRandom15() {
  gState = gState * 214013u + 2531011u;
  return static_cast<int>((gState >> 16) & 0x7FFF);
}

std::uint32_t RandomState() { return gState; }
void SetRandomState(std::uint32_t state) { gState = state; }

}  // namespace render
