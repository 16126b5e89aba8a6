#include "render/color_preparation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "render/random15.h"

namespace render {

int ClampSetting(int value) { return std::clamp(value, kSettingMin, kSettingMax); }

int ColorCurve(int v, int intensity, int contrast) {
  const int I = ClampSetting(intensity);
  const int C = ClampSetting(contrast);
  if (I == 0 && C == 0) return v;
  int u = v;
  if (I != 0) u = std::clamp(u + (255 * I) / 100, 0, 255);
  if (C == 0) return u;
  double e;
  if (C > 0) {
    e = (255 - (180 * C) / 100) / 255.0;
  } else {
    if (C == -100) return 0;
    e = 255.0 / (255 + (255 * C) / 100);
  }
  return static_cast<int>(255.0 * std::pow(u / 255.5, e));
}

CurveTable ColorCurveTable(int intensity, int contrast) {
  CurveTable table{};
  for (int v = 0; v < 256; ++v) table[v] = static_cast<BYTE>(ColorCurve(v, intensity, contrast));
  return table;
}

int Quantize16(int v) {
  const int q = v / 17;
  const int r = v % 17;
  const int R = NextRandom15();
  return (R % 17 < r) ? 16 * (q + 1) : 16 * q;
}

namespace {

void CorrectColors(const ColorSide& side, const card::ColorCorrection& s) {
  if (s.redIntensity == 0 && s.greenIntensity == 0 && s.blueIntensity == 0 && s.redContrast == 0 &&
      s.greenContrast == 0 && s.blueContrast == 0)
    return;
  const CurveTable curves[3] = {ColorCurveTable(s.blueIntensity, s.blueContrast),
                                ColorCurveTable(s.greenIntensity, s.greenContrast),
                                ColorCurveTable(s.redIntensity, s.redContrast)};
  for (int y = 0; y < side.height; ++y) {
    BYTE* p = side.bits + static_cast<std::ptrdiff_t>(y) * side.delta;
    for (int x = 0; x < side.width; ++x, p += 3) {
      p[0] = curves[0][p[0]];
      p[1] = curves[1][p[1]];
      p[2] = curves[2][p[2]];
    }
  }
}

// For each sharpened value (offset by kLow): the lower level, the remainder that decides between it
// and the next one, and whether a random value is drawn at all (not for 0 and below, 255 and above).
inline constexpr int kLow = -64;
struct QuantizeTables {
  BYTE q16[384];
  BYTE r[384];
  BYTE draws[384];
  QuantizeTables() {
    for (int i = 0; i < 384; ++i) {
      const int v = i + kLow;
      const bool inside = v > 0 && v < 255;
      q16[i] = static_cast<BYTE>(v >= 255 ? 240 : inside ? 16 * (v / 17) : 0);
      r[i] = static_cast<BYTE>(inside ? v % 17 : 0);
      draws[i] = inside ? 1 : 0;
    }
  }
};
const QuantizeTables kQuantize;

// Every dot is computed from the corrected values, so the row above and the current row are kept
// as they were; the row below has not been changed yet. The sharpened values of a row are worked out
// first (no random draw involved), then dithered in order.
void SharpenRow(const BYTE* __restrict above, const BYTE* __restrict current, const BYTE* __restrict below,
                short* __restrict sharpened, int rowBytes) {
  for (int k = 3; k < rowBytes - 3; ++k) {
    const int a = current[k];
    const int n = above[k] + below[k] + current[k - 3] + current[k + 3];
    const int d = above[k - 3] + above[k + 3] + below[k - 3] + below[k + 3];
    int s = (12 * a - 2 * n - d + 2) / 4;
    s = s < -50 ? -50 : s > 50 ? 50 : s;
    sharpened[k] = static_cast<short>(a + s - kLow);
  }
}

void DitherRow(BYTE* row, const short* sharpened, int from, int to) {
  RandomCursor random;
  random.Reserve(to - from);
  const std::uint8_t* mod17 = random.Mod17();
  const std::uint8_t* const start = mod17;
  for (int k = from; k < to; ++k) {
    const int i = sharpened[k];
    row[k] = static_cast<BYTE>(kQuantize.q16[i] + ((*mod17 < kQuantize.r[i]) << 4));
    mod17 += kQuantize.draws[i];
  }
  random.Advance(static_cast<int>(mod17 - start));
}

void Sharpen(const ColorSide& side, BYTE* above, BYTE* current, short* sharpened) {
  const int rowBytes = side.width * 3;
  if (side.height < 3 || side.width < 3) return;
  std::memcpy(above, side.bits, static_cast<std::size_t>(rowBytes));
  for (int y = 1; y < side.height - 1; ++y) {
    BYTE* row = side.bits + static_cast<std::ptrdiff_t>(y) * side.delta;
    std::memcpy(current, row, static_cast<std::size_t>(rowBytes));
    SharpenRow(above, current, row + side.delta, sharpened, rowBytes);
    DitherRow(row, sharpened, 3, rowBytes - 3);
    std::swap(above, current);
  }
}

inline void QuantizeDot(BYTE* p) {
  p[0] = static_cast<BYTE>(Quantize16(p[0]));
  p[1] = static_cast<BYTE>(Quantize16(p[1]));
  p[2] = static_cast<BYTE>(Quantize16(p[2]));
}

// Border dots have no full neighbourhood: they are only dithered. Row by row, the first and then the
// last column; then the first and the last row between them.
void DitherBorder(const ColorSide& side) {
  const int w = side.width;
  const int h = side.height;
  for (int y = 0; y < h; ++y) {
    BYTE* row = side.bits + static_cast<std::ptrdiff_t>(y) * side.delta;
    QuantizeDot(row);
    if (w > 1) QuantizeDot(row + (w - 1) * 3);
  }
  auto ditherRow = [&](int y) {
    BYTE* row = side.bits + static_cast<std::ptrdiff_t>(y) * side.delta;
    for (int x = 1; x < w - 1; ++x) QuantizeDot(row + x * 3);
  };
  if (h > 0) ditherRow(0);
  if (h > 1) ditherRow(h - 1);
}

}  // namespace

bool PrepareColorSide(const ColorSide& side, const card::ColorCorrection& settings) {
  CorrectColors(side, settings);
  const std::size_t rowBytes = static_cast<std::size_t>(side.width) * 3;
  std::unique_ptr<BYTE[]> above(new (std::nothrow) BYTE[rowBytes]);
  std::unique_ptr<BYTE[]> current(new (std::nothrow) BYTE[rowBytes]);
  std::unique_ptr<short[]> sharpened(new (std::nothrow) short[rowBytes]);
  if (!above || !current || !sharpened) return false;
  Sharpen(side, above.get(), current.get(), sharpened.get());
  DitherBorder(side);
  return true;
}

}  // namespace render
