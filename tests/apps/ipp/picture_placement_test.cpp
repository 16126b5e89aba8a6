/*
 * Checks how PlacePicture lays a picture of a given size on a card side. CardOptions builds the
 * print options, and both tests pass them in with a width and height alone, so no picture file or
 * printer is involved. A table covers the ordinary choices of scaling, orientation and margin, and
 * a second test covers margins that use up the whole side.
 */
#include "picture_placement.h"

#include <gtest/gtest.h>

namespace cardipp {
namespace {

using cardprint::PictureFit;

// A card side at 300 dpi, 640 x 1024 dots, printed to its edges unless margins are given.
pappl_pr_options_t CardOptions(pappl_scaling_t scaling, ipp_orient_t orientation, int margin = 0) {
  pappl_pr_options_t options{};
  options.header.cupsWidth = 640;
  options.header.cupsHeight = 1024;
  options.printer_resolution[0] = options.printer_resolution[1] = 300;
  options.print_scaling = scaling;
  options.orientation_requested = orientation;
  // At 300 dpi a margin of 254 is 2.54 mm, or 30 dots. The header keeps the full side whatever the
  // margin, so PlacePicture has to take margins off itself.
  options.media.left_margin = options.media.right_margin = margin;
  options.media.top_margin = options.media.bottom_margin = margin;
  return options;
}

TEST(PicturePlacement, BoxFollowsTheScalingAndTurnsWithThePicture) {
  const struct {
    const char* what;
    pappl_scaling_t scaling;
    ipp_orient_t orientation;
    int margin;  // hundredths of a millimetre
    int pictureWidth, pictureHeight;
    // With no orientation asked for, the shape decides: 16000 x 9000 turns to landscape, 500 x 500
    // stays portrait.
    ipp_orient_t placed;
    // Auto must come back resolved, as fill without margins and fit with them.
    pappl_scaling_t resolved;
    // Measured after turning, so landscape swaps the sides to 1024 x 640. Margins of 30 dots leave
    // 640 - 60 = 580 by 1024 - 60 = 964. Without scaling the side is counted at 200 dpi: 640 * 200
    // / 300 = 426.7, rounded to 427, and 1024 gives 683.
    int boxWidth, boxHeight;
    PictureFit fit;
    // Expected only for the rows without scaling.
    bool middleCut;
  } cases[] = {
      {"auto on a card printed to its edges fills it", PAPPL_SCALING_AUTO, IPP_ORIENT_NONE, 0, 300, 360,
       IPP_ORIENT_PORTRAIT, PAPPL_SCALING_FILL, 640, 1024, PictureFit::Cover, false},
      {"auto with margins fits", PAPPL_SCALING_AUTO, IPP_ORIENT_NONE, 254, 300, 360, IPP_ORIENT_PORTRAIT,
       PAPPL_SCALING_FIT, 580, 964, PictureFit::Contain, false},
      {"auto-fit fits", PAPPL_SCALING_AUTO_FIT, IPP_ORIENT_NONE, 0, 300, 360, IPP_ORIENT_PORTRAIT, PAPPL_SCALING_FIT,
       640, 1024, PictureFit::Contain, false},
      {"a wide picture is turned onto the card", PAPPL_SCALING_FIT, IPP_ORIENT_NONE, 0, 16000, 9000,
       IPP_ORIENT_LANDSCAPE, PAPPL_SCALING_FIT, 1024, 640, PictureFit::Contain, false},
      {"fill ignores margins", PAPPL_SCALING_FILL, IPP_ORIENT_NONE, 254, 16000, 16000, IPP_ORIENT_PORTRAIT,
       PAPPL_SCALING_FILL, 640, 1024, PictureFit::Cover, false},
      {"a square picture stays upright", PAPPL_SCALING_FILL, IPP_ORIENT_NONE, 0, 500, 500, IPP_ORIENT_PORTRAIT,
       PAPPL_SCALING_FILL, 640, 1024, PictureFit::Cover, false},
      {"an orientation asked for is kept", PAPPL_SCALING_FIT, IPP_ORIENT_REVERSE_LANDSCAPE, 0, 300, 360,
       IPP_ORIENT_REVERSE_LANDSCAPE, PAPPL_SCALING_FIT, 1024, 640, PictureFit::Contain, false},
      {"none cuts what shows at 200 dpi", PAPPL_SCALING_NONE, IPP_ORIENT_NONE, 0, 16000, 16000, IPP_ORIENT_PORTRAIT,
       PAPPL_SCALING_NONE, 427, 683, PictureFit::Contain, true},
      {"none turned", PAPPL_SCALING_NONE, IPP_ORIENT_NONE, 0, 1024, 640, IPP_ORIENT_LANDSCAPE, PAPPL_SCALING_NONE,
       683, 427, PictureFit::Contain, true},
  };
  for (const auto& c : cases) {
    const PicturePlacement p = PlacePicture(CardOptions(c.scaling, c.orientation, c.margin), c.pictureWidth,
                                            c.pictureHeight);
    EXPECT_EQ(p.orientation, c.placed) << c.what;
    EXPECT_EQ(p.scaling, c.resolved) << c.what;
    EXPECT_EQ(p.boxWidth, c.boxWidth) << c.what;
    EXPECT_EQ(p.boxHeight, c.boxHeight) << c.what;
    EXPECT_EQ(p.fit, c.fit) << c.what;
    EXPECT_EQ(p.middleCut, c.middleCut) << c.what;
  }
}

// Margins wider than the card leave no printable area: the box keeps a dot rather than none.
TEST(PicturePlacement, BoxIsNeverEmpty) {
  // 10000 is 100 mm, about 1181 dots on each edge, so both sides would come out negative.
  const PicturePlacement p = PlacePicture(CardOptions(PAPPL_SCALING_FIT, IPP_ORIENT_NONE, 10000), 300, 360);
  EXPECT_EQ(p.boxWidth, 1);
  EXPECT_EQ(p.boxHeight, 1);
}

}  // namespace
}  // namespace cardipp
