/*
 * Works out, from a job's options and a picture's size alone, how the picture will lie on the card
 * and how many dots of it are worth reading. PlacePicture settles the orientation, then the
 * scaling, and derives the box from both. The box is measured along the page and turned last,
 * since the loader works in the picture's own rows and columns.
 */
#include "picture_placement.h"

#include <algorithm>

namespace cardipp {
namespace {

// Rounds down: margins of 200 at 300 dpi give 200 * 300 / 2540 = 23 dots.
int Dots(int hundredthsOfMm, int dpi) { return hundredthsOfMm * dpi / 2540; }

}  // namespace

PicturePlacement PlacePicture(const pappl_pr_options_t& options, int pictureWidth, int pictureHeight) {
  const int pageWidth = static_cast<int>(options.header.cupsWidth);
  const int pageHeight = static_cast<int>(options.header.cupsHeight);
  // At least 1, as the unscaled case divides by it.
  const int xDpi = std::max(options.printer_resolution[0], 1), yDpi = std::max(options.printer_resolution[1], 1);
  const pappl_media_col_t& media = options.media;
  PicturePlacement placement;
  placement.orientation = options.orientation_requested;
  if (placement.orientation == IPP_ORIENT_NONE)
    placement.orientation =
        pictureWidth > pictureHeight && pageWidth < pageHeight ? IPP_ORIENT_LANDSCAPE : IPP_ORIENT_PORTRAIT;
  placement.scaling = options.print_scaling;
  if (placement.scaling == PAPPL_SCALING_AUTO || placement.scaling == PAPPL_SCALING_AUTO_FIT) {
    const bool edgeToEdge = media.left_margin == 0 && media.right_margin == 0 && media.top_margin == 0 &&
                            media.bottom_margin == 0;
    placement.scaling =
        placement.scaling == PAPPL_SCALING_AUTO && edgeToEdge ? PAPPL_SCALING_FILL : PAPPL_SCALING_FIT;
  } else if (placement.scaling != PAPPL_SCALING_FILL && placement.scaling != PAPPL_SCALING_NONE) {
    placement.scaling = PAPPL_SCALING_FIT;
  }

  int width = pageWidth, height = pageHeight;
  switch (placement.scaling) {
    case PAPPL_SCALING_FILL: placement.fit = cardprint::PictureFit::Cover; break;
    case PAPPL_SCALING_NONE:
      placement.middleCut = true;
      // Rounded up so that a partly shown dot is still read: 1024 page dots at 300 dpi take
      // (204800 + 299) / 300 = 683 picture dots.
      width = (pageWidth * kUnscaledPictureDpi + xDpi - 1) / xDpi;
      height = (pageHeight * kUnscaledPictureDpi + yDpi - 1) / yDpi;
      break;
    default:
      width = pageWidth - Dots(media.left_margin + media.right_margin, xDpi);
      height = pageHeight - Dots(media.top_margin + media.bottom_margin, yDpi);
      break;
  }
  const bool turned =
      placement.orientation == IPP_ORIENT_LANDSCAPE || placement.orientation == IPP_ORIENT_REVERSE_LANDSCAPE;
  if (turned) std::swap(width, height);
  placement.boxWidth = std::max(width, 1);
  placement.boxHeight = std::max(height, 1);
  return placement;
}

}  // namespace cardipp
