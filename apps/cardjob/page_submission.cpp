/*
 * Prints a job as a sequence of GDI calls: open the printer's drawing context, start the document,
 * start, draw and end each page, then end the document. A failure before the document starts just
 * returns a reason; one after it goes through Abandon, which aborts the document and removes its
 * job. The drawing context is owned by a local object, so it closes on each of these paths.
 */
#include "page_submission.h"

#include "common/text_encoding.h"
#include "host/spooler.h"
#include "printer_connection.h"
#include "win/errors.h"
#include "win/last_error.h"

namespace cardprint {
namespace {

// Owns the drawing context; as a local of SubmitPages it is deleted only after Abandon has called
// AbortDoc on it.
class PrinterDc {
 public:
  explicit PrinterDc(HDC dc) : dc_(dc) {}
  ~PrinterDc() {
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  PrinterDc(const PrinterDc&) = delete;
  PrinterDc& operator=(const PrinterDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

// Ends a started document by aborting it and makes sure the spooler forgot the job. A job deleted from
// the queue while it was drawn is told as that, not as the page that noticed it.
bool Abandon(HDC dc, int jobId, const std::string& reason, std::string* error, bool* deleted) {
  // Read before AbortDoc and DeleteJob, since either may replace the thread's last error.
  const bool wasDeleted = GetLastError() == ERROR_PRINT_CANCELLED;
  AbortDoc(dc);
  if (jobId > 0) host::DeleteJob(static_cast<DWORD>(jobId));
  *error = wasDeleted ? "job " + std::to_string(jobId) + " was deleted from the queue before it was printed to its end"
                      : reason;
  // Written only here: on success, or when the document never started, the caller's value stays.
  if (deleted != nullptr) *deleted = wasDeleted;
  return false;
}

}  // namespace

bool SubmitPages(const PageJob& job, const card::CardDevmode& record, DWORD* jobId, std::string* error,
                 bool* deleted) {
  std::u16string device;
  card::Utf8ToUtf16(job.printer, &device);
  PrinterDc dc(CreateDCW(nullptr, device.c_str(), nullptr, card::AsDevmode(&record.dm)));
  if (dc.get() == nullptr) {
    *error = "cannot open a drawing context on \"" + job.printer + "\" (" + LastErrorText() + ")";
    return false;
  }
  std::u16string docName;
  card::Utf8ToUtf16(job.documentName, &docName);
  DOCINFOW info{};
  info.cbSize = sizeof info;
  info.lpszDocName = docName.c_str();
  const int id = StartDocW(dc.get(), &info);
  if (id <= 0) {
    *error = "the printer refused the document (" + LastErrorText() + ")";
    return false;
  }
  for (std::size_t page = 0; page < job.pages; ++page) {
    const std::string which = "page " + std::to_string(page + 1);
    // Asked between pages, so no page is open when the job is abandoned.
    if (job.stop && job.stop()) return Abandon(dc.get(), id, job.stopText, error, deleted);
    if (StartPage(dc.get()) <= 0)
      return Abandon(dc.get(), id,
                     which + ": the driver could not start the page (" + LastErrorText() +
                         "); is a ribbon installed in the printer?",
                     error, deleted);
    std::string reason;
    if (!job.drawPage(dc.get(), page, &reason)) return Abandon(dc.get(), id, which + ": " + reason, error, deleted);
    if (EndPage(dc.get()) <= 0)
      return Abandon(dc.get(), id, which + ": the driver could not send the page (" + LastErrorText() + ")", error,
                     deleted);
  }
  // The job number is handed out only once this succeeds.
  if (EndDoc(dc.get()) <= 0)
    return Abandon(dc.get(), id, "the document could not be ended (" + LastErrorText() + ")", error, deleted);
  *jobId = static_cast<DWORD>(id);
  return true;
}

}  // namespace cardprint
