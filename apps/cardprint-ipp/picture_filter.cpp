/*
 * Reads a PNG or JPEG job file at the size the card needs and passes it to PAPPL as an image.
 * PictureFilter takes the picture's size first, has PlacePicture work out the box, loads the
 * picture for that box and gives the dots to papplJobFilterImage. Loader errors go through Refuse
 * into the log and the job's message and reasons.
 */
#include "picture_filter.h"

#include <string>

#include "picture_loading.h"
#include "picture_placement.h"

namespace cardipp {
namespace {

bool Refuse(pappl_job_t* job, const std::string& error) {
  papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", error.c_str());
  papplJobSetMessage(job, "The picture cannot be printed: %s", error.c_str());
  papplJobSetReasons(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR, PAPPL_JREASON_NONE);
  return false;
}

bool PictureFilter(pappl_job_t* job, pappl_device_t* device, void*) {
  // A job cancelled before its document arrived has no file.
  const char* filename = papplJobGetFilename(job);
  if (filename == nullptr) return false;
  int width = 0, height = 0;
  std::string error;
  if (!cardprint::ReadPictureSize(filename, &width, &height, &error)) return Refuse(job, error);
  pappl_pr_options_t* options = papplJobCreatePrintOptions(job, 1, true);
  // The placement is given the orientation and scaling it would choose itself, for the picture as read.
  const PicturePlacement placement = PlacePicture(*options, width, height);
  // The resolved values go back into the options because PAPPL now sees the reduced picture, whose
  // size could lead it to another choice.
  options->orientation_requested = placement.orientation;
  options->print_scaling = placement.scaling;
  cardprint::RgbPicture picture;
  bool printed = false;
  const bool read =
      placement.middleCut
          ? cardprint::LoadPictureMiddle(filename, placement.boxWidth, placement.boxHeight, &picture, &error)
          : cardprint::LoadPictureFor(filename, {placement.boxWidth, placement.boxHeight, placement.fit}, &picture,
                                      &error);
  // A failed read still falls through to the delete below, as the options belong to this filter.
  if (!read) {
    Refuse(job, error);
  } else {
    papplLogJob(job, PAPPL_LOGLEVEL_DEBUG, "Picture of %dx%d dots read as %dx%d.", width, height, picture.width,
                picture.height);
    // Three bytes a dot. The 0 states no resolution, which PlacePicture counts on for unscaled
    // pictures.
    printed = papplJobFilterImage(job, device, options, picture.rgb.data(), picture.width, picture.height, 3, 0, true);
  }
  papplJobDeletePrintOptions(options);
  return printed;
}

}  // namespace

void AddPictureFilters(pappl_system_t* system, const char* driverFormat) {
  papplSystemAddMIMEFilter(system, "image/png", driverFormat, PictureFilter, nullptr);
  papplSystemAddMIMEFilter(system, "image/jpeg", driverFormat, PictureFilter, nullptr);
}

}  // namespace cardipp
