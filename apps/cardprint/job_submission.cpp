#include "job_submission.h"

#include "card_drawing.h"
#include "interruption.h"
#include "page_submission.h"

namespace cardprint {

bool SubmitJob(const PrinterConnection& printer, const card::CardDevmode& record, const JobPlan& plan,
               DWORD* jobId, std::string* error, bool* deleted) {
  PageJob job;
  job.printer = printer.name();
  job.documentName = plan.documentName;
  job.pages = plan.pages.size();
  job.drawPage = [&plan](HDC dc, std::size_t page, std::string* reason) {
    return DrawSide(dc, plan.pages[page], reason);
  };
  job.stop = [] { return Interrupted(); };
  job.stopText = "interrupted: the job was cancelled";
  return SubmitPages(job, record, jobId, error, deleted);
}

}  // namespace cardprint
