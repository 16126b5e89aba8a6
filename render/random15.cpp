#include "render/random15.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Where the compiler can build a function for AVX2 on its own, the batch may use it when the processor has it.
#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CARD_WIDE_RANDOM 1
#include <immintrin.h>
// And AVX-512, but not where the compiler leaves the stack of a Windows thread aligned for 16-byte
// vectors only and so cannot spill 64-byte ones safely.
#if !defined(_WIN32)
#define CARD_WIDEST_RANDOM 1
#endif
#endif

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
inline constexpr int kFarChains = 32;
inline constexpr std::uint32_t kMulFar = Power(kMul, kFarChains);
inline constexpr std::uint32_t kAddFar = kAdd * SumOfPowers(kMul, kFarChains);
inline constexpr int kWideChains = 128;
inline constexpr std::uint32_t kMulWide = Power(kMul, kWideChains);
inline constexpr std::uint32_t kAddWide = kAdd * SumOfPowers(kMul, kWideChains);

inline std::uint8_t Mod17(std::uint32_t state) {
  // v % 17 as v - 17 * floor(v / 17), the quotient by a multiply that is exact for 15-bit v.
  const std::uint32_t v = (state >> 16) & 0x7FFF;
  return static_cast<std::uint8_t>(v - 17 * ((v * 61681u) >> 20));
}

#if defined(__SSE2__)
// The low 32 bits of four lane products by one constant (SSE2 multiplies only two lanes to 64 bits).
inline __m128i TimesConstant(__m128i a, __m128i constant) {
  const __m128i even = _mm_mul_epu32(a, constant);
  const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), constant);
  return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                            _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

inline __m128i Load(const std::uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Four states at a time: eight back is never inside the four being written. Once 32 states stand before
// the one being written, each is worked out from the one 32 back instead (the same value): eight vectors
// are then in flight rather than two chains waiting on their multiplies.
int AdvanceEightBackSse2(std::uint32_t* s, int from, int to) {
  const __m128i mul = _mm_set1_epi32(static_cast<int>(kMul8));
  const __m128i add = _mm_set1_epi32(static_cast<int>(kAdd8));
  const auto store = [s](int i, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(s + i), v); };
  int i = from;
  for (; i + 4 <= to && i < from + kFarChains - kChains; i += 4) store(i, _mm_add_epi32(TimesConstant(Load(s + i - kChains), mul), add));
  const __m128i mulFar = _mm_set1_epi32(static_cast<int>(kMulFar));
  const __m128i addFar = _mm_set1_epi32(static_cast<int>(kAddFar));
  for (; i + 4 <= to; i += 4) store(i, _mm_add_epi32(TimesConstant(Load(s + i - kFarChains), mulFar), addFar));
  return i;
}

// Sixteen values at a time in 16-bit lanes: v fits, and floor(v * 61681 / 2^20) is the high half of the
// product shifted by four.
int ValuesMod17Sse2(const std::uint32_t* s, std::uint8_t* m, int from, int to) {
  const __m128i low15 = _mm_set1_epi32(0x7FFF);
  const auto values = [&low15](const std::uint32_t* p) {
    // Both halves are below 0x8000, so the signed pack keeps them as they are.
    return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(Load(p), 16), low15),
                           _mm_and_si128(_mm_srli_epi32(Load(p + 4), 16), low15));
  };
  const __m128i inverse = _mm_set1_epi16(static_cast<short>(61681));
  const __m128i seventeen = _mm_set1_epi16(17);
  const auto mod17 = [&](__m128i v) {
    const __m128i q = _mm_srli_epi16(_mm_mulhi_epu16(v, inverse), 4);
    return _mm_sub_epi16(v, _mm_mullo_epi16(q, seventeen));
  };
  int i = from;
  for (; i + 16 <= to; i += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(m + i), _mm_packus_epi16(mod17(values(s + i)), mod17(values(s + i + 8))));
  return i;
}
#endif

#if defined(CARD_WIDE_RANDOM)
// The values modulo 17 of 32 states, in order, as ValuesMod17Sse2 works them out. The packs work within
// each half of a vector, which leaves the values in groups of four out of place; one permute of those
// groups puts them back.
__attribute__((target("avx2"))) inline __m256i Mod17Of32(const __m256i (&states)[4]) {
  const __m256i low15 = _mm256_set1_epi32(0x7FFF);
  const __m256i inverse = _mm256_set1_epi16(static_cast<short>(61681));
  const __m256i seventeen = _mm256_set1_epi16(17);
  __m256i r[2];
#pragma GCC unroll 2
  for (int k = 0; k < 2; ++k) {
    const __m256i values = _mm256_packs_epi32(_mm256_and_si256(_mm256_srli_epi32(states[2 * k], 16), low15),
                                              _mm256_and_si256(_mm256_srli_epi32(states[2 * k + 1], 16), low15));
    const __m256i q = _mm256_srli_epi16(_mm256_mulhi_epu16(values, inverse), 4);
    r[k] = _mm256_sub_epi16(values, _mm256_mullo_epi16(q, seventeen));
  }
  return _mm256_permutevar8x32_epi32(_mm256_packus_epi16(r[0], r[1]), _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

// ValuesMod17Sse2 with 32 values a step.
__attribute__((target("avx2"))) int ValuesMod17Avx2(const std::uint32_t* s, std::uint8_t* m, int from, int to) {
  int i = from;
  for (; i + 32 <= to; i += 32) {
    __m256i states[4];
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) states[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 8 * k));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(m + i), Mod17Of32(states));
  }
  return i;
}

// Eight states to a vector, the 32-bit multiply native, 32 states a step with their values modulo 17
// worked out while they are still in registers. Each state is advanced from the one 128 before it once
// that is one of the eight chains (the same value), so that the steps do not wait on each other's
// multiplies; before that from the one eight before. (No lambdas: they would not take the function's
// instruction set.)
__attribute__((target("avx2"))) int FillBatchAvx2(std::uint32_t* s, std::uint8_t* m, int from, int to) {
  const __m256i mul = _mm256_set1_epi32(static_cast<int>(kMul8)), add = _mm256_set1_epi32(static_cast<int>(kAdd8));
  const __m256i mulWide = _mm256_set1_epi32(static_cast<int>(kMulWide));
  const __m256i addWide = _mm256_set1_epi32(static_cast<int>(kAddWide));
  int i = from;
  for (; i + 32 <= to; i += 32) {
    __m256i states[4];
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
      const int at = i + 8 * k;
      if (at - kWideChains >= from - kChains) {
        const __m256i back = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + at - kWideChains));
        states[k] = _mm256_add_epi32(_mm256_mullo_epi32(back, mulWide), addWide);
      } else {
        const __m256i back = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + at - kChains));
        states[k] = _mm256_add_epi32(_mm256_mullo_epi32(back, mul), add);
      }
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(s + at), states[k]);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(m + i), Mod17Of32(states));
  }
  return i;
}

#if defined(CARD_WIDEST_RANDOM)
// FillBatchAvx2 with 64 states a step, sixteen to a vector (AVX-512 F and BW), from [from, to) where the
// state 128 before each is one of the chains already (from is at least 120 past the chains' start).
__attribute__((target("avx512f,avx512bw"))) int FillBatchAvx512(std::uint32_t* s, std::uint8_t* m, int from, int to) {
  const __m512i mulWide = _mm512_set1_epi32(static_cast<int>(kMulWide));
  const __m512i addWide = _mm512_set1_epi32(static_cast<int>(kAddWide));
  const __m512i low15 = _mm512_set1_epi32(0x7FFF);
  const __m512i inverse = _mm512_set1_epi16(static_cast<short>(61681));
  const __m512i seventeen = _mm512_set1_epi16(17);
  // The packs work within each quarter of a vector, which leaves the values of the four vectors in
  // groups of four, the groups turned four by four; this turns them back.
  const __m512i order = _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  int i = from;
  for (; i + 64 <= to; i += 64) {
    __m512i values[4];
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
      const __m512i back = _mm512_loadu_si512(s + i + 16 * k - kWideChains);
      const __m512i state = _mm512_add_epi32(_mm512_mullo_epi32(back, mulWide), addWide);
      _mm512_storeu_si512(s + i + 16 * k, state);
      values[k] = _mm512_and_si512(_mm512_maskz_srli_epi32(0xFFFF, state, 16), low15);
    }
    __m512i r[2];
#pragma GCC unroll 2
    for (int k = 0; k < 2; ++k) {
      const __m512i v = _mm512_packs_epi32(values[2 * k], values[2 * k + 1]);
      const __m512i q = _mm512_srli_epi16(_mm512_mulhi_epu16(v, inverse), 4);
      r[k] = _mm512_sub_epi16(v, _mm512_mullo_epi16(q, seventeen));
    }
    _mm512_storeu_si512(m + i, _mm512_maskz_permutexvar_epi32(0xFFFF, order, _mm512_packus_epi16(r[0], r[1])));
  }
  return i;
}
#endif
#endif

}  // namespace

void AdvanceEightBack(std::uint32_t* states, int from, int to, bool vector) {
  int i = from;
#if defined(__SSE2__)
  if (vector) i = AdvanceEightBackSse2(states, from, to);
#else
  (void)vector;
#endif
  for (; i < to; ++i) states[i] = states[i - kChains] * kMul8 + kAdd8;
}

bool FillBatchWide(std::uint32_t* states, std::uint8_t* mod17, int from, int to, bool widest) {
#if defined(CARD_WIDE_RANDOM)
  if (__builtin_cpu_supports("avx2")) {
    int i = from;
#if defined(CARD_WIDEST_RANDOM)
    if (widest && to - from >= 2 * kWideChains && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) {
      // The first 128 states come from the chains' start; the rest from 128 back.
      i = FillBatchAvx2(states, mod17, from, from + kWideChains);
      i = FillBatchAvx512(states, mod17, i, to);
    }
#else
    (void)widest;
#endif
    for (i = FillBatchAvx2(states, mod17, i, to); i < to; ++i) {
      states[i] = states[i - kChains] * kMul8 + kAdd8;
      mod17[i] = Mod17(states[i]);
    }
    return true;
  }
#else
  (void)states, (void)mod17, (void)from, (void)to, (void)widest;
#endif
  return false;
}

bool ValuesMod17Wide(const std::uint32_t* states, std::uint8_t* mod17, int from, int to) {
#if defined(CARD_WIDE_RANDOM)
  if (__builtin_cpu_supports("avx2")) {
    for (int i = ValuesMod17Avx2(states, mod17, from, to); i < to; ++i) mod17[i] = Mod17(states[i]);
    return true;
  }
#else
  (void)states, (void)mod17, (void)from, (void)to;
#endif
  return false;
}

void ValuesMod17(const std::uint32_t* states, std::uint8_t* mod17, int from, int to, bool vector) {
  int i = from;
#if defined(__SSE2__)
  if (vector) i = ValuesMod17Sse2(states, mod17, from, to);
#else
  (void)vector;
#endif
  for (; i < to; ++i) mod17[i] = Mod17(states[i]);
}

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
  for (; filled < kChains; ++filled) {
    s[filled] = x = x * kMul + kAdd;
    m[filled] = Mod17(x);
  }
  if (!FillBatchWide(s, m, filled, RandomStream::kBatch)) {
    AdvanceEightBack(s, filled, RandomStream::kBatch, kVectorRandom);
    ValuesMod17(s, m, filled, RandomStream::kBatch, kVectorRandom);
  }
  gRandom.pos = 0;
  gRandom.count = RandomStream::kBatch;
}

}  // namespace render
