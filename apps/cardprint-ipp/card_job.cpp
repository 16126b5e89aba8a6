#include "card_job.h"

#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "card_options.h"
#include "held_jobs.h"
#include "host/clock.h"
#include "host/spooler.h"
#include "job_stall.h"
#include "page_submission.h"
#include "picture_drawing.h"
#include "platform_printers.h"
#include "printer_connection.h"
#include "raster_side.h"
#include "stored_settings.h"
#include "win/spooler.h"

namespace cardipp {
namespace {

HeldJobs* heldJobs = nullptr;

// A job that shows no movement for a while on both clocks, with no printer error open, cannot reach its
// printer (a port that cannot be opened is retried for ever): it is given up (see StallWatch), here after
// half a minute of real time while its port works on it.
constexpr auto kStallReal = std::chrono::seconds(30);

struct CardJobData {
  RasterFormat format;
  CardSide side;
  std::vector<CardSide> pages;
  bool monochrome = false;
  std::string failure;
};

CardJobData* DataOf(pappl_job_t* job) { return static_cast<CardJobData*>(papplJobGetData(job)); }

bool Fail(pappl_job_t* job, pappl_jreason_t reason, const std::string& text) {
  papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", text.c_str());
  papplJobSetMessage(job, "%s", text.c_str());
  papplJobSetReasons(job, reason, PAPPL_JREASON_NONE);
  return false;
}

RasterFormat FormatOf(const cups_page_header2_t& header) {
  RasterFormat format;
  format.width = header.cupsWidth;
  format.height = header.cupsHeight;
  format.bitsPerPixel = header.cupsBitsPerPixel;
  switch (header.cupsColorSpace) {
    case CUPS_CSPACE_K: format.colours = RasterColours::Black; break;
    case CUPS_CSPACE_W:
    case CUPS_CSPACE_SW: format.colours = RasterColours::Gray; break;
    default: format.colours = RasterColours::Rgb; break;
  }
  return format;
}

bool Monochrome(pappl_color_mode_t mode) {
  return (mode & (PAPPL_COLOR_MODE_MONOCHROME | PAPPL_COLOR_MODE_AUTO_MONOCHROME | PAPPL_COLOR_MODE_BI_LEVEL |
                  PAPPL_COLOR_MODE_PROCESS_MONOCHROME)) != 0;
}

// Watches the PAPPL job for the client's cancel while the platform prints it.
class CancelWatch {
 public:
  explicit CancelWatch(ActiveJob* active) : active_(active), thread_([this] { Run(); }) {}
  ~CancelWatch() {
    stop_ = true;
    thread_.join();
  }

 private:
  void Run() {
    while (!stop_) {
      if (!active_->cancelled && papplJobIsCanceled(active_->job)) heldJobs->Cancelled(active_);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ActiveJob* active_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The job as the spooler lists it; nothing once it has left.
std::optional<host::JobEntry> LookUp(const std::string& printer, DWORD jobId) {
  for (host::JobEntry& entry : host::ListJobs(printer))
    if (entry.id == jobId) return std::move(entry);
  return std::nullopt;
}

// What the stall judgement sees of the job: a printer error held open is a person's wait, not a stall.
cardprint::JobLook LookOf(const host::JobEntry& entry, const ActiveJob& active) {
  cardprint::JobLook look;
  look.activity = entry.state + ": " + entry.statusText;
  look.pagesPrinted = entry.pagesPrinted;
  look.bytesPrinted = entry.bytesPrinted;
  look.portRefuses = (entry.status & JOB_STATUS_ERROR) != 0;
  look.boxOpen = active.errorsShown > 0;
  return look;
}

// Follows the platform job until it has left the printer, counting its impressions as the port takes its
// pages, and all `impressions` once it is printed. false when it was not printed to its end.
bool FollowToEnd(ActiveJob* active, const std::string& printer, DWORD jobId, int impressions, std::string* why) {
  std::optional<host::JobEntry> entry = LookUp(printer, jobId);
  cardprint::StallLimits limits;
  limits.real = kStallReal;
  cardprint::StallWatch stall(entry ? LookOf(*entry, *active) : cardprint::JobLook{}, host::PlatformTimeMs(),
                              std::chrono::steady_clock::now(), host::ClockScale(), limits);
  bool deleting = false, deleted = false;
  // PAPPL's picture placement has counted each copy it handed over; raster pages are counted here.
  int reported = papplJobGetImpressionsCompleted(active->job);
  const auto report = [&](int done) {
    if (done <= reported) return;
    papplJobSetImpressionsCompleted(active->job, done - reported);
    reported = done;
  };
  while (!host::WaitForJob(jobId, 100)) {
    entry = LookUp(printer, jobId);
    if (!entry) break;
    if (entry->status & (JOB_STATUS_DELETING | JOB_STATUS_ERROR)) deleted = true;
    report(static_cast<int>(entry->pagesPrinted));
    if (active->cancelled && !deleting && active->errorsShown == 0) {
      // Deleted at the spooler: the monitor completes the panel it was sending and drops the card.
      deleting = true;
      host::DeleteJob(jobId);
    }
    if (stall.Stuck(LookOf(*entry, *active), host::PlatformTimeMs(), std::chrono::steady_clock::now())) {
      host::DeleteJob(jobId);
      host::WaitForJob(jobId, 5000);
      *why = "the printer cannot be reached: its port does not take the job";
      return false;
    }
  }
  if (deleted || deleting) {
    *why = active->cancelled ? "cancelled" : "the printer gave up the job (a printer error or a lost connection)";
    return false;
  }
  report(impressions);
  return true;
}

bool PrintCardJob(pappl_job_t* job, pappl_pr_options_t* options, CardJobData* data) {
  pappl_printer_t* printer = papplJobGetPrinter(job);
  const std::string name = papplPrinterGetName(printer);
  std::string error;
  if (data->pages.empty()) return Fail(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR, "The document has no pages.");
  if (!EnsurePlatformPrinter(printer, &error)) return Fail(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, error);
  cardprint::PrinterConnection connection;
  card::CardDevmode record{};
  if (!connection.Open(name, &error) || !cardprint::JobStartRecord(connection, &record, &error))
    return Fail(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, error);

  CardRequest request;
  request.twoSided = options->sides != PAPPL_SIDES_ONE_SIDED;
  // PAPPL's picture placement hands every copy of a picture over as pages of its own; raster pages come
  // once, and the driver replays the card for each copy.
  const std::string format = papplJobGetFormat(job) != nullptr ? papplJobGetFormat(job) : "";
  request.copies = format == "image/png" || format == "image/jpeg" ? 1 : options->copies;
  request.monochrome = data->monochrome;
  for (int i = 0; i < options->num_vendor; ++i)
    request.vendor.emplace_back(options->vendor[i].name, options->vendor[i].value);
  if (!ApplyCardRequest(request, &record, &error)) return Fail(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, error);
  const CardSide& first = data->pages.front();
  record.dm.dmOrientation = first.height > first.width ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;

  ActiveJob active;
  active.job = job;
  active.printer = printer;
  SetPrinting(printer, true);
  heldJobs->Begin(&active);
  bool printed = false;
  std::string why;
  {
    CancelWatch watch(&active);
    cardprint::PageJob pages;
    pages.printer = name;
    pages.documentName = papplJobGetName(job) != nullptr ? papplJobGetName(job) : "IPP job";
    pages.pages = data->pages.size();
    pages.drawPage = [data](HDC dc, std::size_t page, std::string* reason) {
      const CardSide& side = data->pages[page];
      if (cardprint::StretchPicture(dc, 0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES), side.width,
                                    side.height, side.rgb.data()))
        return true;
      *reason = "the side could not be drawn";
      return false;
    };
    pages.stop = [&active] { return active.cancelled.load(); };
    DWORD jobId = 0;
    bool deleted = false;
    if (cardprint::SubmitPages(pages, record, &jobId, &error, &deleted))
      printed = FollowToEnd(&active, name, jobId, static_cast<int>(data->pages.size()) * request.copies, &why);
    else
      why = active.cancelled ? "cancelled" : error;
  }
  heldJobs->End(&active);
  SetPrinting(printer, false);
  RefreshPrinterStatus(printer);
  if (printed) return true;
  if (active.cancelled) return false;  // PAPPL ends a cancelled job as cancelled
  return Fail(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, "The job was not printed: " + why + ".");
}

}  // namespace

void UseHeldJobs(HeldJobs* held) { heldJobs = held; }

bool StartCardJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t*) {
  auto* data = new CardJobData;
  data->monochrome = Monochrome(options->print_color_mode);
  papplJobSetData(job, data);
  return true;
}

bool StartCardPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t*, unsigned) {
  CardJobData* data = DataOf(job);
  if (data == nullptr) return false;
  data->format = FormatOf(options->header);
  std::string error;
  if (!StartSide(data->format, &data->side, &error))
    return Fail(job, PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR, "The page cannot be printed on a card: " + error + ".");
  return true;
}

bool WriteCardLine(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*, unsigned y, const unsigned char* line) {
  CardJobData* data = DataOf(job);
  if (data == nullptr) return false;
  WriteRow(data->format, y, line, &data->side);
  return true;
}

bool EndCardPage(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*, unsigned page) {
  CardJobData* data = DataOf(job);
  if (data == nullptr) return false;
  if (data->side.rowsWritten < data->side.height)
    return Fail(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR,
                "Page " + std::to_string(page) + " ends after " + std::to_string(data->side.rowsWritten) + " of " +
                    std::to_string(data->side.height) + " rows.");
  if (data->monochrome) DitherToBlack(&data->side);
  data->pages.push_back(std::move(data->side));
  data->side = CardSide{};
  return true;
}

bool EndCardJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t*) {
  std::unique_ptr<CardJobData> data(DataOf(job));
  papplJobSetData(job, nullptr);
  if (data == nullptr) return false;
  return PrintCardJob(job, options, data.get());
}

}  // namespace cardipp
