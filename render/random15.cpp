#include "render/random15.h"

#include <cstring>

namespace render {
namespace {

inline constexpr std::uint32_t kMul = 214013u;
inline constexpr std::uint32_t kAdd = 2531011u;
// Eight steps at once: x8 = kMul8 * x + kAdd8, so eight chains run side by side.
constexpr std::uint32_t Power(std::uint32_t a, int n) { return n == 0 ? 1u : a * Power(a, n - 1); }
constexpr std::uint32_t SumOfPowers(std::uint32_t a, int n) { return n == 0 ? 0u : Power(a, n - 1) + SumOfPowers(a, n - 1); }
inline constexpr int kChains = 8;
inline constexpr std::uint32_t kMul8 = Power(kMul, kChains);
inline constexpr std::uint32_t kAdd8 = kAdd * SumOfPowers(kMul, kChains);

}  // namespace

std::uint32_t RandomState() { return gRandom.pos == 0 ? gRandom.base : gRandom.states[gRandom.pos - 1]; }

void SetRandomState(std::uint32_t state) {
  gRandom.base = state;
  gRandom.pos = 0;
  gRandom.count = 0;
}

// Keeps the draws not yet taken and works out the rest of the batch after them.
void RefillRandom() {
  std::uint32_t* s = gRandom.states;
  std::uint8_t* m = gRandom.mod17;
  const int kept = gRandom.count - gRandom.pos;
  gRandom.base = RandomState();
  std::memmove(s, s + gRandom.pos, sizeof(std::uint32_t) * static_cast<std::size_t>(kept));
  std::memmove(m, m + gRandom.pos, static_cast<std::size_t>(kept));
  int filled = kept;
  std::uint32_t x = filled ? s[filled - 1] : gRandom.base;
  for (; filled < kChains; ++filled) s[filled] = x = x * kMul + kAdd;
  for (int i = filled; i < RandomStream::kBatch; ++i) s[i] = s[i - kChains] * kMul8 + kAdd8;
  // v % 17 as v - 17 * floor(v / 17), the quotient by a multiply that is exact for 15-bit v.
  for (int i = kept; i < RandomStream::kBatch; ++i) {
    const std::uint32_t v = (s[i] >> 16) & 0x7FFF;
    m[i] = static_cast<std::uint8_t>(v - 17 * ((v * 61681u) >> 20));
  }
  gRandom.pos = 0;
  gRandom.count = RandomStream::kBatch;
}

}  // namespace render
