// Where PAPPL's picture placement puts a picture on the card, worked out before the picture is read, so
// that it is read at no more dots than the card shows of it. The placement turns a picture wider than
// high onto a card that is higher than wide, and with no resolution stated for the picture takes
// "print-scaling" auto as fill on a card printed to its edges (fit otherwise), auto-fit as fit, and none
// as 200 dots an inch, centred and cut at the card's edges.
#pragma once

#include <pappl/pappl.h>

#include "picture_fit.h"

namespace cardipp {

struct PicturePlacement {
  ipp_orient_t orientation = IPP_ORIENT_PORTRAIT;  // never none
  pappl_scaling_t scaling = PAPPL_SCALING_FIT;     // fit, fill or none
  // The box the picture is read for, in the picture's own rows and columns (turned with it): the picture
  // fits it as `fit` says, or with `middleCut` its middle is cut to it dot for dot.
  int boxWidth = 0;
  int boxHeight = 0;
  cardprint::PictureFit fit = cardprint::PictureFit::Contain;
  bool middleCut = false;
};

// The density PAPPL gives a picture of no stated resolution printed at its own size.
inline constexpr int kUnscaledPictureDpi = 200;

// The job's orientation and scaling as the placement resolves them for a picture of this size, and the
// box it is read for: fit is contained in the printable area, fill covers the whole card, none is cut to
// the part the card shows at 200 dots an inch. Both box sides are at least 1 dot.
PicturePlacement PlacePicture(const pappl_pr_options_t& options, int pictureWidth, int pictureHeight);

}  // namespace cardipp
