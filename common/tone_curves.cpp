#include "common/tone_curves.h"

#include <algorithm>
#include <cmath>

namespace card {

int ContrastCurve(int v, int contrast) {
  const int c = std::clamp(contrast, kToneSettingMin, kToneSettingMax);
  if (c == 0) return v;
  if (c > 0) return static_cast<int>(255.0 * std::pow(v / 255.5, (255 - (180 * c) / 100) / 255.0));
  if (c == kToneSettingMin) return 0;
  // Any darkening also caps the brightest sample below white.
  return static_cast<int>(230.0 * std::pow(v / 255.1, 255.0 / (255 + (255 * c) / 100)));
}

}  // namespace card
