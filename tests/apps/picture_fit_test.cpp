#include "picture_fit.h"

#include <gtest/gtest.h>

namespace cardprint {
namespace {

struct LayoutCase {
  PictureFit fit;
  int pictureWidth, pictureHeight, boxWidth, boxHeight;
  DotRect crop, shown;
};

class PictureLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PictureLayouts, CropAndPlaceCentred) {
  const LayoutCase& c = GetParam();
  const PictureLayout layout = LayOutPicture(c.fit, c.pictureWidth, c.pictureHeight, c.boxWidth, c.boxHeight);
  EXPECT_EQ(layout.crop, c.crop);
  EXPECT_EQ(layout.shown, c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Fits, PictureLayouts,
    ::testing::Values(
        // A picture of the box's shape takes the whole box whatever the fit.
        LayoutCase{PictureFit::Contain, 300, 360, 300, 360, {0, 0, 300, 360}, {0, 0, 300, 360}},
        LayoutCase{PictureFit::Cover, 600, 720, 300, 360, {0, 0, 600, 720}, {0, 0, 300, 360}},
        // Contain: bars above and below a wide picture, left and right of a tall one.
        LayoutCase{PictureFit::Contain, 200, 100, 100, 100, {0, 0, 200, 100}, {0, 25, 100, 50}},
        LayoutCase{PictureFit::Contain, 100, 200, 100, 100, {0, 0, 100, 200}, {25, 0, 50, 100}},
        LayoutCase{PictureFit::Contain, 16000, 16000, 1024, 640, {0, 0, 16000, 16000}, {192, 0, 640, 640}},
        // A sliver still shows as one dot.
        LayoutCase{PictureFit::Contain, 1000, 1, 10, 10, {0, 0, 1000, 1}, {0, 4, 10, 1}},
        // Cover: the sides of a wide picture are cut, the top and bottom of a tall one.
        LayoutCase{PictureFit::Cover, 200, 100, 100, 100, {50, 0, 100, 100}, {0, 0, 100, 100}},
        LayoutCase{PictureFit::Cover, 100, 300, 100, 100, {0, 100, 100, 100}, {0, 0, 100, 100}},
        LayoutCase{PictureFit::Cover, 64, 40, 640, 1024, {19, 0, 25, 40}, {0, 0, 640, 1024}},
        // Stretch: all of it over all of the box.
        LayoutCase{PictureFit::Stretch, 200, 100, 100, 100, {0, 0, 200, 100}, {0, 0, 100, 100}}));

TEST(PictureFitNames, ParseAndList) {
  PictureFit fit = PictureFit::Contain;
  EXPECT_TRUE(ParsePictureFit("cover", &fit));
  EXPECT_EQ(fit, PictureFit::Cover);
  EXPECT_FALSE(ParsePictureFit("Cover", &fit));
  EXPECT_FALSE(ParsePictureFit("", &fit));
  EXPECT_EQ(PictureFitChoices(), "contain, cover or stretch");
}

}  // namespace
}  // namespace cardprint
