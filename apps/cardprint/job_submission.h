// Drawing a planned job through GDI onto the printer: one page per card side.
#pragma once

#include <string>

#include "common/card_settings.h"
#include "job_building.h"
#include "printer_connection.h"

namespace cardprint {

// Creates the printer DC with the job's record, draws every page, its card prepared again as it is drawn,
// and ends the document. On any failure the document is aborted, so no partial job stays in the queue;
// *deleted tells whether the failure was the job's deletion from the queue while it was drawn. *jobId is
// the spooler's job.
bool SubmitJob(const PrinterConnection& printer, const card::CardDevmode& record, const JobPlan& plan,
               DWORD* jobId, std::string* error, bool* deleted = nullptr);

}  // namespace cardprint
