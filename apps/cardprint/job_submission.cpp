#include "job_submission.h"

#include "card_drawing.h"
#include "interruption.h"
#include "page_submission.h"
#include "text_measuring.h"

namespace cardprint {

bool SubmitJob(const PrinterConnection& printer, const card::CardDevmode& record, const JobPlan& plan,
               DWORD* jobId, std::string* error, bool* deleted) {
  PageJob job;
  job.printer = printer.name();
  job.documentName = plan.documentName;
  job.pages = plan.pages.size();
  // Measured with the fonts the job was checked with: the cards come out as they were prepared then.
  const GdiTextMeasurer measurer;
  PreparedPages pages(plan, measurer);
  job.drawPage = [&pages](HDC dc, std::size_t page, std::string* reason) {
    const PreparedSide* side = pages.Page(page, reason);
    return side != nullptr && DrawSide(dc, *side, reason);
  };
  job.stop = [] { return Interrupted(); };
  job.stopText = "interrupted: the job was cancelled";
  return SubmitPages(job, record, jobId, error, deleted);
}

}  // namespace cardprint
