#include "render/random15.h"

namespace render {
namespace {

inline constexpr std::uint32_t kMul = 214013u;
inline constexpr std::uint32_t kAdd = 2531011u;
// Four steps at once: x4 = kMul4 * x + kAdd4.
inline constexpr std::uint32_t kMul4 = kMul * kMul * kMul * kMul;
inline constexpr std::uint32_t kAdd4 = kAdd * (1u + kMul + kMul * kMul + kMul * kMul * kMul);

}  // namespace

std::uint32_t RandomState() { return gRandom.pos == 0 ? gRandom.base : gRandom.states[gRandom.pos - 1]; }

void SetRandomState(std::uint32_t state) {
  gRandom.base = state;
  gRandom.pos = 0;
  gRandom.count = 0;
}

void RefillRandom() {
  std::uint32_t x = RandomState();
  gRandom.base = x;
  std::uint32_t* s = gRandom.states;
  for (int i = 0; i < 4; ++i) s[i] = x = x * kMul + kAdd;
  for (int i = 4; i < RandomStream::kBatch; ++i) s[i] = s[i - 4] * kMul4 + kAdd4;
  for (int i = 0; i < RandomStream::kBatch; ++i) gRandom.mod17[i] = static_cast<std::uint8_t>(((s[i] >> 16) & 0x7FFF) % 17);
  gRandom.pos = 0;
  gRandom.count = RandomStream::kBatch;
}

}  // namespace render
