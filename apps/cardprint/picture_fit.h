// How a picture takes its box: whole and in shape (contain), filling it in shape and cut centred (cover),
// or pulled to the box's shape (stretch).
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace cardprint {

enum class PictureFit { Contain, Cover, Stretch };

struct PictureFitName {
  std::string_view name;
  PictureFit fit;
};
inline constexpr std::array<PictureFitName, 3> kPictureFitNames{{
    {"contain", PictureFit::Contain},
    {"cover", PictureFit::Cover},
    {"stretch", PictureFit::Stretch},
}};

// false for a name not in the table.
bool ParsePictureFit(std::string_view name, PictureFit* out);
// "contain, cover or stretch", for messages and help.
std::string PictureFitChoices();

struct DotRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const DotRect&) const = default;
};

struct PictureLayout {
  DotRect crop;   // the part of the picture that shows, in picture dots
  DotRect shown;  // where that part lands, relative to the box's top left corner
};

// Both sizes at least 1 dot. Centred: the letterbox bars of contain and the cut edges of cover are equal
// on both sides (within a dot).
PictureLayout LayOutPicture(PictureFit fit, int pictureWidth, int pictureHeight, int boxWidth, int boxHeight);

}  // namespace cardprint
