// The contrast curve of the settings' contrast values, shared by the monochrome conversion and the colour
// correction preview so that the preview shows what the card gets.
#pragma once

namespace card {

inline constexpr int kToneSettingMin = -100;
inline constexpr int kToneSettingMax = 100;

// An 8-bit sample v (0..255) under contrast c (-100..100; values outside are taken at the nearer end).
int ContrastCurve(int v, int contrast);

}  // namespace card
