#include "render/mono_conversion.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "common/tone_curves.h"
#include "render/color_preparation.h"

namespace render {

const BYTE kHalftoneThreshold[8][8] = {
    {151, 167, 159, 135, 111, 95, 103, 127}, {223, 231, 239, 183, 39, 31, 23, 79},
    {215, 255, 247, 175, 47, 7, 15, 87},     {191, 207, 199, 143, 71, 55, 63, 119},
    {111, 95, 103, 127, 151, 167, 159, 135}, {39, 31, 23, 79, 223, 231, 239, 183},
    {47, 7, 15, 87, 215, 255, 247, 175},     {71, 55, 63, 119, 191, 207, 199, 143},
};

namespace {

// The three products of the grey value, one table per channel: the sum is then the very same double
// as the formula's, in the same order, for a fraction of the work.
using Products = std::array<double, 256>;
constexpr Products ProductsOf(double weight) {
  Products p{};
  for (int v = 0; v < 256; ++v) p[v] = weight * v;
  return p;
}
constexpr Products kRedLuma = ProductsOf(0.299);
constexpr Products kGreenLuma = ProductsOf(0.587);
constexpr Products kBlueLuma = ProductsOf(0.114);

}  // namespace

namespace {
// In thousandths the sum is an integer and its whole part the formula's, except where it is a whole
// number exactly: there the doubles may fall just short, so those few take the doubles' way.
inline int LumaOf(const BYTE* dot) {
  const unsigned thousandths = 299u * dot[2] + 587u * dot[1] + 114u * dot[0];
  const unsigned whole = thousandths / 1000;
  if (thousandths != whole * 1000) return static_cast<int>(whole);
  return static_cast<int>(kRedLuma[dot[2]] + kGreenLuma[dot[1]] + kBlueLuma[dot[0]]);
}
}  // namespace

int Luma(const BYTE* dot) { return LumaOf(dot); }

int Darkness(const BYTE* dot) { return ((255 - dot[0]) * 11 + (255 - dot[1]) * 59 + (255 - dot[2]) * 30) / 100; }

int MonoCurve(int v, int intensity, int contrast) {
  const int I = ClampSetting(intensity);
  const int C = ClampSetting(contrast);
  if (I != 0) v = std::clamp(v + (255 * I) / 100, 0, 255);
  return card::ContrastCurve(v, C);
}

namespace {

using Curve = std::array<BYTE, 256>;
Curve MonoCurveTable(int intensity, int contrast) {
  Curve table{};
  for (int v = 0; v < 256; ++v) table[v] = static_cast<BYTE>(MonoCurve(v, intensity, contrast));
  return table;
}

inline BYTE* RowOf(const ColorPlane& p, int y) { return p.bits + static_cast<std::ptrdiff_t>(y) * p.delta; }
inline BYTE* RowOf(const MonoSide& p, int y) { return p.bits + static_cast<std::ptrdiff_t>(y) * p.delta; }

inline void SetDot(BYTE* row, int x, bool white) {
  const BYTE mask = static_cast<BYTE>(0x80 >> (x & 7));
  if (white)
    row[x >> 3] |= mask;
  else
    row[x >> 3] &= static_cast<BYTE>(~mask);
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
  std::vector<std::uint16_t> storage;
  std::uint16_t* whiteError;  // 255 - v of a white dot, toward black
  std::uint16_t* blackError;  // v of a black dot, toward white
  std::uint16_t* blackFull;   // the full 255 a black dot sends toward white as well
};

// The spread of a finished row into the next one: a white dot sends 255 - v toward black, a black dot
// v and then 255 toward white, to the five dots below it with the weights 2, 4, 8, 4, 2 out of 32,
// each share truncated on its own. Written as each dot's amounts and then the sum of every dot's five
// sources, loops the compiler vectorises.
void SpreadToNextRow(const std::uint16_t* __restrict outcome, int w, RowSpread& spread,
                     std::uint16_t* __restrict toWhite, std::uint16_t* __restrict toBlack) {
  using U16 = std::uint16_t;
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

// The first pass: every dot's grey value through the curve into byte 0, the error bytes cleared. The
// range of the values, which the stretch spreads over the whole scale.
struct GreyRange {
  int m = 255;
  int M = 0;
};
GreyRange FirstPass(const ColorPlane& color, const Curve& curve) {
  GreyRange range;
  const int w = color.width, h = color.height;
  for (int y = 0; y < h; ++y) {
    BYTE* p = RowOf(color, y);
    for (int x = 0; x < w; ++x, p += 3) {
      const BYTE g = curve[LumaOf(p)];
      p[0] = g;
      p[1] = 0;
      p[2] = 0;
      range.m = std::min<int>(range.m, g);
      range.M = std::max<int>(range.M, g);
    }
  }
  return range;
}

// Per first-pass value c: its stretched value s, and how the dot is decided. A dot goes white when
// its v reaches 128, always for a clear white (above 248), and never for a clear black (below 7) or
// an edge toward a much lighter right neighbour (its first-pass value above s + 64). As one
// comparison: white when v >= atLeast + 128 x (neighbour > edge).
struct Decision {
  int s;
  int atLeast;
  int edge;
  int unused;  // sixteen bytes, an easy index
};
using Decisions = std::array<Decision, 256>;

Decisions DecisionsFor(GreyRange range) {
  const int m = range.m, M = range.M;
  // Only the values from m to M occur.
  BYTE stretch[256] = {};
  for (int c = m; c <= M; ++c) {
    if (M == m) {
      stretch[c] = static_cast<BYTE>(c);
    } else if (c > 248) {
      stretch[c] = 255;
    } else if (c < 7) {
      stretch[c] = 0;
    } else {
      const int e = (c - m) * 255 / (M - m);
      const int t = (255 - e) * (255 - e) / 255;
      stretch[c] = static_cast<BYTE>(std::clamp((255 - t) / 2 + e / 2, 0, 255));
    }
  }
  Decisions decide{};
  for (int c = m; c <= M; ++c) {
    const int s = stretch[c];
    decide[c] = {s, s > 248 ? -1 : 128, s > 248 ? 1024 : s < 7 ? -1 : s + 64, 0};
  }
  return decide;
}

// One row: each dot decided from its stretched value and the errors that reach it, its outcome (v,
// plus 256 when it went white) kept for the spread into the next row, its bit packed into `out`.
void DiffuseRow(const BYTE* row, int w, const Decisions& decide, const std::uint16_t* toWhite,
                const std::uint16_t* toBlack, std::uint16_t* outcome, BYTE* out) {
  using U16 = std::uint16_t;
  // The dot before and what the dot two before spread into this one. Bitwise choices, not
  // branches: in mid-tones they would be a coin toss.
  int before = 255, beforeWhite = 1;  // as if a white dot with nothing to spread came before the row
  int twoBackToWhite = 0, twoBackToBlack = 0;
  unsigned bits = 0;
  for (int j = 0; j < w; ++j) {
    const Decision& d = decide[row[j * 3]];
    const int s = d.s;
    const int lighter = j + 1 < w ? row[j * 3 + 3] : 0;  // the next dot as the first pass left it
    const int toBlackHere = toBlack[j] + twoBackToBlack;
    // A black dot pushes the next one to full white and sends it nothing toward black; a white dot
    // sends it a quarter of its error toward black.
    const int whiteBefore = -beforeWhite;  // all ones after a white dot
    const int pushed = std::min(255, toWhite[j] + twoBackToWhite) | ~whiteBefore;
    const int t = s + (pushed & 255) - std::min(255, toBlackHere + (((255 - before) * 8 / 32) & whiteBefore));
    const int v = std::min(std::max(t, 0), 255);
    // Clear whites and blacks as they are; an edge toward a much lighter neighbour stays sharp.
    const int white = v >= d.atLeast + ((lighter > d.edge) << 7);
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
  if (w & 7) {  // a row that ends inside a byte keeps the bits after its last dot
    const int rest = 8 - (w & 7);
    const BYTE keep = static_cast<BYTE>((1u << rest) - 1);
    out[w >> 3] = static_cast<BYTE>((out[w >> 3] & keep) | ((bits << rest) & ~keep));
  }
}

// Writes every bit of the black surface; uses the colour bytes as working storage.
// Byte 0 of each dot is its grey value, byte 1 the error pushed toward white, byte 2 toward black;
// every addition saturates at 255. Every addition to the error bytes is of a positive amount, so
// saturating each one at 255 is the same as adding in a wider counter and saturating when it is read,
// and setting one to 255 the same as adding 255. That lets the errors live outside the colour bytes
// (which keep what the first pass wrote):
//  - what the row above spread into this row is in one array, read once per dot;
//  - what the two dots before spread along this row is carried from dot to dot;
//  - what this row spreads into the next one is summed after the row from each dot's outcome.
// The outcome is packed straight into the black surface, as packing the bytes would.
void DiffuseMono(const ColorPlane& color, const MonoSide& black, int intensity, int contrast) {
  const int w = color.width;
  const int h = color.height;
  const GreyRange range = FirstPass(color, MonoCurveTable(intensity, contrast));
  if (w <= 0 || h <= 0) return;
  const Decisions decide = DecisionsFor(range);
  using U16 = std::uint16_t;
  // The errors of this row and of the next, toward white and toward black; each dot's outcome; and
  // what the row sends on.
  std::vector<U16> errorRows(4 * static_cast<std::size_t>(w), 0);
  U16* toWhite = errorRows.data();
  U16* toBlack = toWhite + w;
  U16* nextToWhite = toBlack + w;
  U16* nextToBlack = nextToWhite + w;
  std::vector<U16> outcome(static_cast<std::size_t>(w));
  RowSpread spread(w);
  for (int i = 0; i < h; ++i) {
    DiffuseRow(RowOf(color, i), w, decide, toWhite, toBlack, outcome.data(), RowOf(black, i));
    if (i + 1 < h) SpreadToNextRow(outcome.data(), w, spread, nextToWhite, nextToBlack);
    std::swap(toWhite, nextToWhite);
    std::swap(toBlack, nextToBlack);
  }
}

void HalftoneMono(const ColorPlane& color, const MonoSide& black, int intensity, int contrast) {
  const Curve curve = MonoCurveTable(-ClampSetting(intensity), -ClampSetting(contrast));
  for (int i = 0; i < color.height; ++i) {
    const BYTE* p = RowOf(color, i);
    BYTE* out = RowOf(black, i);
    for (int j = 0; j < color.width; ++j, p += 3) {
      const int g = curve[Darkness(p)];
      bool isBlack;
      if (g == 255)
        isBlack = true;
      else if (g == 0)
        isBlack = false;
      else
        isBlack = g >= kHalftoneThreshold[j & 7][i & 7];
      SetDot(out, j, !isBlack);
    }
  }
}

void ThresholdMono(const ColorPlane& color, int intensity, int contrast) {
  const Curve curve = MonoCurveTable(intensity, contrast);
  for (int y = 0; y < color.height; ++y) {
    BYTE* p = RowOf(color, y);
    for (int x = 0; x < color.width; ++x, p += 3) p[0] = curve[Luma(p)] <= 6 ? 0 : 0xFF;
  }
}

}  // namespace

void PackToBlack(const ColorPlane& color, const MonoSide& black) {
  for (int y = 0; y < color.height; ++y) {
    const BYTE* p = RowOf(color, y);
    BYTE* out = RowOf(black, y);
    for (int xb = 0; xb < color.width / 8; ++xb) {
      BYTE byte = 0;
      for (int bit = 0; bit < 8; ++bit, p += 3)
        if (p[0] != 0) byte |= static_cast<BYTE>(0x80 >> bit);
      out[xb] = byte;
    }
  }
}

void ConvertToMono(const ColorPlane& color, const MonoSide& black, WORD method,
                   const card::ColorCorrection& settings) {
  const int I = settings.blackIntensity;
  const int C = settings.blackContrast;
  switch (method) {
    case card::kMonoDiffusion:
      DiffuseMono(color, black, I, C);
      break;
    case card::kMonoHalftone:
      HalftoneMono(color, black, I, C);
      break;
    case card::kMonoBarcode:
    case card::kMonoEnhanced:
      ThresholdMono(color, I, C);
      PackToBlack(color, black);
      break;
    default:
      break;
  }
}

}  // namespace render
