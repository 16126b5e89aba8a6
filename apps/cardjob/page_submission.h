// Card sides drawn through the application GDI calls onto a card printer, as a Windows application
// prints: the printer DC made with the job's settings record, one page per card side, the document ended.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "common/card_settings.h"
#include "win/gdi.h"

namespace cardprint {

struct PageJob {
  std::string printer;       // the spooler's printer name
  std::string documentName;  // the job's name in the queue
  std::size_t pages = 0;
  // Draws page `page` (from 0) between StartPage and EndPage; false with a reason stops the job.
  std::function<bool(HDC dc, std::size_t page, std::string* error)> drawPage;
  // Asked before each page: true abandons the job with `stopText` as the reason.
  std::function<bool()> stop;
  std::string stopText = "the job was cancelled";
};

// On any failure the document is aborted, so no partial job stays in the queue; *deleted tells whether the
// failure was the job's deletion from the queue while it was drawn. *jobId is the spooler's job.
bool SubmitPages(const PageJob& job, const card::CardDevmode& record, DWORD* jobId, std::string* error,
                 bool* deleted = nullptr);

}  // namespace cardprint
