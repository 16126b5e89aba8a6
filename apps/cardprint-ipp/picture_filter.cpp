#include "picture_filter.h"

#include <string>

#include "picture_loading.h"

namespace cardipp {
namespace {

bool PictureFilter(pappl_job_t* job, pappl_device_t* device, void*) {
  // A job cancelled before its document arrived has no file.
  const char* filename = papplJobGetFilename(job);
  if (filename == nullptr) return false;
  cardprint::RgbPicture picture;
  std::string error;
  if (!cardprint::LoadPicture(filename, &picture, &error, kMaxPictureDots)) {
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", error.c_str());
    papplJobSetMessage(job, "The picture cannot be printed: %s", error.c_str());
    papplJobSetReasons(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR, PAPPL_JREASON_NONE);
    return false;
  }
  pappl_pr_options_t* options = papplJobCreatePrintOptions(job, 1, true);
  const bool printed = papplJobFilterImage(job, device, options, picture.rgb.data(), picture.width, picture.height,
                                           3, 0, true);
  papplJobDeletePrintOptions(options);
  return printed;
}

}  // namespace

void AddPictureFilters(pappl_system_t* system, const char* driverFormat) {
  papplSystemAddMIMEFilter(system, "image/png", driverFormat, PictureFilter, nullptr);
  papplSystemAddMIMEFilter(system, "image/jpeg", driverFormat, PictureFilter, nullptr);
}

}  // namespace cardipp
