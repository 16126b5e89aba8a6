/*
 * Turns fit names into modes and works out, in whole dots, which part of a picture shows and where
 * it lands in its box. Parsing and the list of choices read one table, so their names agree.
 */
#include "picture_fit.h"

#include <algorithm>
#include <cstdint>

namespace cardprint {
namespace {

// a * b / c rounded to the nearest, at least 1.
int Scaled(int a, int b, int c) {
  // 64 bits keep a * b from overflowing; c must be positive. Scaled(300, 200, 400) is 60200 / 400
  // = 150.
  const std::int64_t n = (static_cast<std::int64_t>(a) * b + c / 2) / c;
  return static_cast<int>(std::max<std::int64_t>(n, 1));
}

}  // namespace

// The match is exact, case included; on failure out stays untouched.
bool ParsePictureFit(std::string_view name, PictureFit* out) {
  for (const PictureFitName& entry : kPictureFitNames) {
    if (entry.name != name) continue;
    *out = entry.fit;
    return true;
  }
  return false;
}

std::string PictureFitChoices() {
  std::string text;
  for (std::size_t i = 0; i < kPictureFitNames.size(); ++i) {
    if (i > 0) text += i + 1 == kPictureFitNames.size() ? " or " : ", ";
    text += kPictureFitNames[i].name;
  }
  return text;
}

PictureLayout LayOutPicture(PictureFit fit, int pictureWidth, int pictureHeight, int boxWidth, int boxHeight) {
  const int pw = std::max(pictureWidth, 1), ph = std::max(pictureHeight, 1);
  const int bw = std::max(boxWidth, 1), bh = std::max(boxHeight, 1);
  // Stretch keeps both whole rectangles; contain changes only shown, cover only crop.
  PictureLayout layout{{0, 0, pw, ph}, {0, 0, bw, bh}};
  // The picture is wider than the box when pw / ph > bw / bh.
  const bool wider = static_cast<std::int64_t>(pw) * bh > static_cast<std::int64_t>(ph) * bw;
  if (fit == PictureFit::Contain) {
    DotRect& s = layout.shown;
    // 400x300 in a 200x200 box: height 150, then y = 25.
    if (wider) s.height = std::min(Scaled(ph, bw, pw), bh);
    else s.width = std::min(Scaled(pw, bh, ph), bw);
    s.x = (bw - s.width) / 2;
    s.y = (bh - s.height) / 2;
  } else if (fit == PictureFit::Cover) {
    DotRect& c = layout.crop;
    // 400x300 for a 200x200 box: crop width 300, then x = 50.
    if (wider) c.width = std::min(Scaled(ph, bw, bh), pw);
    else c.height = std::min(Scaled(pw, bh, bw), ph);
    c.x = (pw - c.width) / 2;
    c.y = (ph - c.height) / 2;
  }
  return layout;
}

}  // namespace cardprint
