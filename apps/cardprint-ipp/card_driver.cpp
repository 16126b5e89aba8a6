/*
 * Describes the card printer to PAPPL. CardDrivers lists the driver, and DriverCallback fills the
 * driver data for it: the job, page and line callbacks, the fixed abilities and one card medium.
 * AddCardOptions then adds the card's own options as vendor attributes, with defaults taken from
 * the printer's stored settings where these can be read.
 */
#include "card_driver.h"

#include <cstring>
#include <string>
#include <vector>

#include "card_job.h"
#include "card_options.h"
#include "platform_printers.h"
#include "printer_connection.h"
#include "stored_settings.h"

namespace cardipp {
namespace {

// The printer has no display or sound of its own: the request is shown in the log and the web pages' log.
void IdentifyCallback(pappl_printer_t* printer, pappl_identify_actions_t, const char* message) {
  papplLogPrinter(printer, PAPPL_LOGLEVEL_INFO, "Identify: %s", message != nullptr && *message ? message : "here I am");
}

// Reports success whatever the refresh found.
bool StatusCallback(pappl_printer_t* printer) {
  RefreshPrinterStatus(printer);
  return true;
}

// The vendor attributes: supported keywords and the default from the printer's stored settings.
void AddCardOptions(pappl_pr_driver_data_t* data, ipp_t* attrs) {
  card::CardDevmode stored{};
  cardprint::PrinterConnection printer;
  std::string error;
  // A printer that cannot be opened or read is no failure here: each option then defaults to its
  // first keyword.
  const bool haveStored = printer.Open("", &error) && cardprint::ReadStoredDefault(printer, &stored, &error);
  data->num_vendor = 0;
  for (const CardOption& option : CardOptions()) {
    // The pointer is stored, not the text, so the option names must outlive the driver data and
    // end in a zero byte.
    data->vendor[data->num_vendor++] = option.name.data();
    std::vector<const char*> values;
    for (const std::string_view keyword : option.keywords) values.push_back(keyword.data());
    const std::string name(option.name);
    ippAddStrings(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, (name + "-supported").c_str(),
                  static_cast<int>(values.size()), nullptr, values.data());
    // Needs at least one keyword per option; it also stands when KeywordOf finds none for the
    // stored record.
    std::string_view chosen = option.keywords[0];
    if (haveStored)
      if (const auto keyword = KeywordOf(option, stored)) chosen = *keyword;
    // The name and value are temporaries; without IPP_TAG_CONST, CUPS makes its own copies.
    ippAddString(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, (name + "-default").c_str(), nullptr,
                 std::string(chosen).c_str());
  }
}

}  // namespace

pappl_pr_driver_t* CardDrivers() {
  // Static, so the pointer returned stays valid after the call.
  static pappl_pr_driver_t drivers[kCardDriverCount] = {
      {kDriverName, kDriverDescription, "MFG:Quilo Tessel;MDL:Card Printer;", nullptr}};
  return drivers;
}

bool DriverCallback(pappl_system_t*, const char* driverName, const char*, const char*, pappl_pr_driver_data_t* data,
                    ipp_t** attrs, void*) {
  // Checked before anything is written, so for another driver name the data and attributes stay
  // untouched.
  if (std::strcmp(driverName, kDriverName) != 0) return false;
  data->rstartjob_cb = StartCardJob;
  data->rstartpage_cb = StartCardPage;
  data->rwriteline_cb = WriteCardLine;
  data->rendpage_cb = EndCardPage;
  data->rendjob_cb = EndCardJob;
  data->status_cb = StatusCallback;
  data->format = kDriverFormat;
  data->identify_cb = IdentifyCallback;
  data->identify_supported = PAPPL_IDENTIFY_ACTIONS_DISPLAY;
  data->identify_default = PAPPL_IDENTIFY_ACTIONS_DISPLAY;

  std::snprintf(data->make_and_model, sizeof data->make_and_model, "%s", kDriverDescription);
  data->ppm = 2;
  data->ppm_color = 2;
  data->kind = PAPPL_KIND_PHOTO;
  data->has_supplies = true;
  data->orient_default = IPP_ORIENT_NONE;
  data->color_supported = PAPPL_COLOR_MODE_AUTO | PAPPL_COLOR_MODE_COLOR | PAPPL_COLOR_MODE_MONOCHROME;
  data->color_default = PAPPL_COLOR_MODE_COLOR;
  data->content_default = PAPPL_CONTENT_AUTO;
  data->quality_default = IPP_QUALITY_NORMAL;
  data->scaling_default = PAPPL_SCALING_AUTO;
  data->raster_types = PAPPL_PWG_RASTER_TYPE_SRGB_8 | PAPPL_PWG_RASTER_TYPE_SGRAY_8 | PAPPL_PWG_RASTER_TYPE_BLACK_1 |
                       PAPPL_PWG_RASTER_TYPE_BLACK_8 | PAPPL_PWG_RASTER_TYPE_RGB_8;
  data->duplex = PAPPL_DUPLEX_NORMAL;
  data->sides_supported =
      PAPPL_SIDES_ONE_SIDED | PAPPL_SIDES_TWO_SIDED_LONG_EDGE | PAPPL_SIDES_TWO_SIDED_SHORT_EDGE;
  data->sides_default = PAPPL_SIDES_ONE_SIDED;
  // Each count must match the entries filled in its array, here and for media, source and type
  // below.
  data->num_resolution = 1;
  data->x_resolution[0] = data->y_resolution[0] = 300;
  data->x_default = data->y_default = 300;
  // Cards print to their edges.
  data->borderless = true;
  data->left_right = 0;
  data->bottom_top = 0;
  data->num_media = 1;
  data->media[0] = kCardMedia;
  data->num_source = 1;
  data->source[0] = "main";
  data->num_type = 1;
  data->type[0] = "cardstock";
  // A reference, so these lines fill media_default itself; the copy into media_ready has to come
  // after them.
  pappl_media_col_t& media = data->media_default;
  std::snprintf(media.size_name, sizeof media.size_name, "%s", kCardMedia);
  media.size_width = kCardWidth;
  media.size_length = kCardLength;
  std::snprintf(media.source, sizeof media.source, "main");
  std::snprintf(media.type, sizeof media.type, "cardstock");
  data->media_ready[0] = media;

  *attrs = ippNew();
  // Needs the set made by ippNew, as it adds to it directly.
  AddCardOptions(data, *attrs);
  // Every side is rendered one way; the Get-User-Printer-Attributes operation is not offered.
  ippAddString(*attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "print-rendering-intent-default", nullptr, "auto");
  ippAddString(*attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "print-rendering-intent-supported", nullptr, "auto");
  ippAddBoolean(*attrs, IPP_TAG_PRINTER, "preferred-attributes-supported", 0);
  return true;
}

}  // namespace cardipp
