#include "render/mono_diffusion.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace render {
namespace {

using U16 = std::uint16_t;

inline const BYTE* GreyRow(const BYTE* grey, const MonoSide& black, int y) {
  return grey + static_cast<std::ptrdiff_t>(y) * black.width;
}
inline BYTE* BitsRow(const MonoSide& black, int y) { return black.bits + static_cast<std::ptrdiff_t>(y) * black.delta; }

// The lowest v at which the dot goes white, less one (the walks compare with "greater than").
inline int LeastWhiteLessOne(const Decision& d, int lighter) { return d.atLeast + ((lighter > d.edge) << 7) - 1; }

// Stores the bits of dots from .. from + 7 of a row (from a multiple of 8, the first dot in the highest
// bit); a byte that holds the row's end keeps its bits after the last dot.
inline void StoreEightDots(BYTE* row, int width, int from, unsigned bits) {
  const int dots = width - from;
  if (dots >= 8) {
    row[from >> 3] = static_cast<BYTE>(bits);
    return;
  }
  const BYTE keep = static_cast<BYTE>((1u << (8 - dots)) - 1);
  row[from >> 3] = static_cast<BYTE>((row[from >> 3] & keep) | (bits & ~keep));
}

// What the dots of a finished row send to the row below, with two spare zeros at each end so that
// the spread past the ends of the row needs no test.
struct RowSpread {
  explicit RowSpread(int width)
      : stride(static_cast<std::size_t>(width) + 4),
        storage(3 * stride, 0),
        whiteError(storage.data() + 2),
        blackError(whiteError + stride),
        blackFull(blackError + stride) {}
  std::size_t stride;
  std::vector<U16> storage;
  U16* whiteError;  // 255 - v of a white dot, toward black
  U16* blackError;  // v of a black dot, toward white
  U16* blackFull;   // the full 255 a black dot sends toward white as well
};

// The spread of a finished row into the next one: a white dot sends 255 - v toward black, a black dot
// v and then 255 toward white, to the five dots below it with the weights 2, 4, 8, 4, 2 out of 32,
// each share truncated on its own. Written as each dot's amounts and then the sum of every dot's five
// sources, loops the compiler vectorises.
void SpreadToNextRow(const U16* __restrict outcome, int w, RowSpread& spread, U16* __restrict toWhite,
                     U16* __restrict toBlack) {
  U16* __restrict whiteError = spread.whiteError;
  U16* __restrict blackError = spread.blackError;
  U16* __restrict blackFull = spread.blackFull;
  for (int j = 0; j < w; ++j) {
    const U16 v = outcome[j] & 255;
    const U16 whiteMask = static_cast<U16>(0u - (outcome[j] >> 8));
    whiteError[j] = static_cast<U16>((255 - v) & whiteMask);
    blackError[j] = static_cast<U16>(v & ~whiteMask);
    blackFull[j] = static_cast<U16>(255 & ~whiteMask);
  }
  // Shares of 2, 4 and 8 out of 32 of an amount that is never negative.
  auto sum = [](const U16* a, int x) {
    return (a[x - 2] >> 4) + (a[x - 1] >> 3) + (a[x] >> 2) + (a[x + 1] >> 3) + (a[x + 2] >> 4);
  };
  for (int x = 0; x < w; ++x) {
    toWhite[x] = static_cast<U16>(sum(blackError, x) + sum(blackFull, x));
    toBlack[x] = static_cast<U16>(sum(whiteError, x));
  }
}

// One row: each dot decided from its stretched value and the errors that reach it, its outcome (v,
// plus 256 when it went white) kept for the spread into the next row, its bit packed into `out`.
void DiffuseRow(const BYTE* row, int w, const Decisions& decide, const U16* toWhite, const U16* toBlack,
                U16* outcome, BYTE* out) {
  // The dot before and what the dot two before spread into this one. Bitwise choices, not
  // branches: in mid-tones they would be a coin toss.
  int before = 255, beforeWhite = 1;  // as if a white dot with nothing to spread came before the row
  int twoBackToWhite = 0, twoBackToBlack = 0;
  unsigned bits = 0;
  for (int j = 0; j < w; ++j) {
    const Decision& d = decide[row[j]];
    const int s = d.s;
    const int lighter = j + 1 < w ? row[j + 1] : 0;  // the next dot's first-pass value
    const int toBlackHere = toBlack[j] + twoBackToBlack;
    // A black dot pushes the next one to full white and sends it nothing toward black; a white dot
    // sends it a quarter of its error toward black.
    const int whiteBefore = -beforeWhite;  // all ones after a white dot
    const int pushed = std::min(255, toWhite[j] + twoBackToWhite) | ~whiteBefore;
    const int t = s + (pushed & 255) - std::min(255, toBlackHere + (((255 - before) * 8 / 32) & whiteBefore));
    const int v = std::min(std::max(t, 0), 255);
    // Clear whites and blacks as they are; an edge toward a much lighter neighbour stays sharp.
    const int white = v > LeastWhiteLessOne(d, lighter);
    // The dot before spreads into the next one: toward white after black (its error and a full
    // 255, each share truncated on its own), toward black after white.
    twoBackToWhite = (before * 4 / 32 + 255 * 4 / 32) & ~whiteBefore;
    twoBackToBlack = ((255 - before) * 4 / 32) & whiteBefore;
    outcome[j] = static_cast<U16>(v | white << 8);
    before = v;
    beforeWhite = white;
    bits = bits << 1 | static_cast<unsigned>(white);
    if ((j & 7) == 7) out[j >> 3] = static_cast<BYTE>(bits);
  }
  if (w & 7) StoreEightDots(out, w, w & ~7, bits << (8 - (w & 7)));
}

// Row after row: what the row above spread into this row is in one array, read once per dot; what the
// two dots before spread along the row is carried from dot to dot; what the row spreads into the next
// one is summed after the row from each dot's outcome.
void DiffuseRowsPortable(const BYTE* grey, const MonoSide& black, const Decisions& decide) {
  const int w = black.width;
  const int h = black.height;
  std::vector<U16> errorRows(4 * static_cast<std::size_t>(w), 0);
  U16* toWhite = errorRows.data();
  U16* toBlack = toWhite + w;
  U16* nextToWhite = toBlack + w;
  U16* nextToBlack = nextToWhite + w;
  std::vector<U16> outcome(static_cast<std::size_t>(w));
  RowSpread spread(w);
  for (int i = 0; i < h; ++i) {
    DiffuseRow(GreyRow(grey, black, i), w, decide, toWhite, toBlack, outcome.data(), BitsRow(black, i));
    if (i + 1 < h) SpreadToNextRow(outcome.data(), w, spread, nextToWhite, nextToBlack);
    std::swap(toWhite, nextToWhite);
    std::swap(toBlack, nextToBlack);
  }
}

#if defined(__SSE2__)
// Eight rows at once, row first + k in 16-bit lane k, each lane kLag dots behind the one above: dot x
// of lane k is decided at step x + kLag * k. By then the row above has decided every dot that spreads
// into it (up to x + 2, at step x + kLag * k - kLag + 2), and every lane's bytes end on the same steps.
// Before and after its row a lane walks stand-in dots that always come out white with nothing to
// spread, which is how the walk begins a row and what lies past its ends. The last row of a band sends
// its outcomes to memory; the next band's first row takes what they spread as the portable walk does.
constexpr int kLanes = 8;
constexpr int kLag = 8;
constexpr std::int16_t kStandInValue = 510;      // at least 255 whatever reaches it
constexpr std::int16_t kStandInLeastLessOne = -2;  // always white

struct Band {
  explicit Band(int width)
      : steps(((width + 7) & ~7) + kLag * (kLanes - 1)),
        inputs(static_cast<std::size_t>(steps) * 2 * kLanes),
        fromAbove(2 * static_cast<std::size_t>(steps), 0),
        lastRow(static_cast<std::size_t>(steps), 0) {}
  int steps;
  // [step]: for each lane the stretched value of its dot at that step, then for each lane the lowest v
  // at which it goes white, less one.
  std::vector<std::int16_t> inputs;
  std::vector<U16> fromAbove;       // [step] toward white, then [step] toward black, of the first row
  std::vector<U16> lastRow;         // [step]: the outcome of the last row's dot at that step
};

void FillBand(const BYTE* grey, const MonoSide& black, const Decisions& decide, int first, Band& band) {
  const int w = black.width;
  for (int k = 0; k < kLanes; ++k) {
    std::int16_t* value = band.inputs.data() + k;
    std::int16_t* least = value + kLanes;
    const bool real = first + k < black.height;
    const int begin = real ? kLag * k : band.steps;
    const int end = real ? begin + w : band.steps;
    auto standIn = [&](int from, int to) {
      for (int t = from; t < to; ++t) {
        value[t * 2 * kLanes] = kStandInValue;
        least[t * 2 * kLanes] = kStandInLeastLessOne;
      }
    };
    standIn(0, begin);
    if (real) {
      const BYTE* row = GreyRow(grey, black, first + k);
      const auto fill = [&](int x, int lighter) {
        const Decision& d = decide[row[x]];
        value[(begin + x) * 2 * kLanes] = static_cast<std::int16_t>(d.s);
        least[(begin + x) * 2 * kLanes] = static_cast<std::int16_t>(LeastWhiteLessOne(d, lighter));
      };
      for (int x = 0; x + 1 < w; ++x) fill(x, row[x + 1]);
      fill(w - 1, 0);
    }
    standIn(end, band.steps);
  }
}

// The same arithmetic as DiffuseRow, lane by lane. What a lane's dot spreads into the lane below is kept
// for the steps that take it, by its weight: the dot below it (8 steps on, a quarter), those beside that
// (7 and 9 steps on, an eighth) and the next ones out (6 and 10 steps on, a sixteenth).
void WalkBand(const MonoSide& black, int first, Band& band) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i all = _mm_cmpeq_epi16(zero, zero);
  const __m128i c255 = _mm_set1_epi16(255), c256 = _mm_set1_epi16(256);
  const __m128i c63 = _mm_set1_epi16(63), c31 = _mm_set1_epi16(31), c15 = _mm_set1_epi16(15);
  constexpr int kRing = 16;  // steps of spread kept, a power of two above the 10 needed
  struct Shares {
    __m128i white[3];  // toward white by a 16th, an 8th, a quarter
    __m128i black[3];  // toward black
  };
  Shares ring[kRing];
  for (Shares& s : ring) s = {{zero, zero, zero}, {zero, zero, zero}};
  __m128i before = c255, beforeWhite = all, twoBackToWhite = zero, twoBackToBlack = zero, bits = zero;
  const auto load = [](const std::int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  const U16* aboveWhite = band.fromAbove.data();
  const U16* aboveBlack = aboveWhite + band.steps;
  const int rows = std::min(kLanes, black.height - first);
  alignas(16) U16 lanes[kLanes];
  for (int t0 = 0; t0 < band.steps; t0 += 8) {
    for (int t = t0; t < t0 + 8; ++t) {
      const Shares& s6 = ring[(t - 6) & (kRing - 1)];
      const Shares& s7 = ring[(t - 7) & (kRing - 1)];
      const Shares& s8 = ring[(t - 8) & (kRing - 1)];
      const Shares& s9 = ring[(t - 9) & (kRing - 1)];
      const Shares& s10 = ring[(t - 10) & (kRing - 1)];
      __m128i toWhite = _mm_add_epi16(_mm_add_epi16(_mm_add_epi16(s6.white[0], s10.white[0]),
                                                    _mm_add_epi16(s7.white[1], s9.white[1])),
                                      s8.white[2]);
      __m128i toBlack = _mm_add_epi16(_mm_add_epi16(_mm_add_epi16(s6.black[0], s10.black[0]),
                                                    _mm_add_epi16(s7.black[1], s9.black[1])),
                                      s8.black[2]);
      // Lane k - 1's spread goes to lane k; the first lane's comes from the band above.
      toWhite = _mm_or_si128(_mm_slli_si128(toWhite, 2), _mm_cvtsi32_si128(aboveWhite[t]));
      toBlack = _mm_or_si128(_mm_slli_si128(toBlack, 2), _mm_cvtsi32_si128(aboveBlack[t]));
      const __m128i pushed =
          _mm_or_si128(_mm_min_epi16(_mm_add_epi16(toWhite, twoBackToWhite), c255), _mm_andnot_si128(beforeWhite, c255));
      const __m128i error = _mm_sub_epi16(c255, before);
      const __m128i held = _mm_min_epi16(
          _mm_add_epi16(_mm_add_epi16(toBlack, twoBackToBlack), _mm_and_si128(_mm_srli_epi16(error, 2), beforeWhite)), c255);
      const std::int16_t* inputs = band.inputs.data() + t * 2 * kLanes;
      const __m128i value = load(inputs);
      const __m128i v = _mm_min_epi16(_mm_max_epi16(_mm_sub_epi16(_mm_add_epi16(value, pushed), held), zero), c255);
      const __m128i white = _mm_cmpgt_epi16(v, load(inputs + kLanes));
      twoBackToWhite = _mm_andnot_si128(beforeWhite, _mm_add_epi16(_mm_srli_epi16(before, 3), c31));
      twoBackToBlack = _mm_and_si128(beforeWhite, _mm_srli_epi16(error, 3));
      before = v;
      beforeWhite = white;
      bits = _mm_or_si128(_mm_slli_epi16(bits, 1), _mm_srli_epi16(white, 15));
      Shares& now = ring[t & (kRing - 1)];
      now.white[0] = _mm_andnot_si128(white, _mm_add_epi16(_mm_srli_epi16(v, 4), c15));
      now.white[1] = _mm_andnot_si128(white, _mm_add_epi16(_mm_srli_epi16(v, 3), c31));
      now.white[2] = _mm_andnot_si128(white, _mm_add_epi16(_mm_srli_epi16(v, 2), c63));
      const __m128i left = _mm_sub_epi16(c255, v);
      now.black[0] = _mm_and_si128(white, _mm_srli_epi16(left, 4));
      now.black[1] = _mm_and_si128(white, _mm_srli_epi16(left, 3));
      now.black[2] = _mm_and_si128(white, _mm_srli_epi16(left, 2));
      band.lastRow[t] = static_cast<U16>(_mm_extract_epi16(_mm_or_si128(v, _mm_and_si128(white, c256)), kLanes - 1));
    }
    // Steps t0 .. t0 + 7 were dots t0 - kLag * k onward of lane k: one byte of its row.
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), bits);
    for (int k = 0; k < rows; ++k) {
      const int from = t0 - kLag * k;
      if (from >= 0 && from < black.width) StoreEightDots(BitsRow(black, first + k), black.width, from, lanes[k] & 0xFFu);
    }
  }
}

void DiffuseRowsSse2(const BYTE* grey, const MonoSide& black, const Decisions& decide) {
  Band band(black.width);
  RowSpread spread(black.width);
  for (int first = 0; first < black.height; first += kLanes) {
    FillBand(grey, black, decide, first, band);
    WalkBand(black, first, band);
    U16* aboveWhite = band.fromAbove.data();
    if (first + kLanes < black.height)
      SpreadToNextRow(band.lastRow.data() + kLag * (kLanes - 1), black.width, spread, aboveWhite, aboveWhite + band.steps);
  }
}
#endif

}  // namespace

void DiffuseRows(const BYTE* grey, const MonoSide& black, const Decisions& decide, bool vector) {
  if (black.width <= 0 || black.height <= 0) return;
#if defined(__SSE2__)
  if (vector) {
    DiffuseRowsSse2(grey, black, decide);
    return;
  }
#else
  (void)vector;
#endif
  DiffuseRowsPortable(grey, black, decide);
}

}  // namespace render
