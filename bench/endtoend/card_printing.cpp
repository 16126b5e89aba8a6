/*
 * Sends a prepared job through the GDI document calls and waits on the spooler for it to finish.
 * PrintCard stores the job id as soon as StartDocW gives one, so a caller can still delete or wait
 * for the job when a later page fails.
 */
#include "card_printing.h"

#include "card_drawing.h"
#include "host/spooler.h"
#include "host/text.h"
#include "win/gdi.h"
#include "win/last_error.h"

namespace endtoend {
namespace {

std::string Failed(const char* call) { return std::string(call) + " failed (error " + std::to_string(GetLastError()) + ")"; }

// Callers build the reason with Failed before the call, so GetLastError is read before AbortDoc
// and DeleteDC could change it.
bool Abandon(HDC dc, const std::string& reason, std::string* error) {
  *error = reason;
  AbortDoc(dc);
  DeleteDC(dc);
  return false;
}

}  // namespace

bool PrintCard(const CardJob& job, DWORD* jobId, std::string* error) {
  *jobId = 0;
  const std::u16string device = host::Utf16(host::DefaultPrinterName());
  HDC dc = CreateDCW(nullptr, device.c_str(), nullptr, card::AsDevmode(&job.record.dm));
  if (dc == nullptr) {
    *error = Failed("CreateDCW");
    return false;
  }
  // Kept in a variable because info.lpszDocName only points to the text, which must live until
  // StartDocW has read it.
  const std::u16string name = host::Utf16(job.plan.documentName);
  DOCINFOW info{};
  info.cbSize = sizeof info;
  info.lpszDocName = name.c_str();
  const int id = StartDocW(dc, &info);
  if (id <= 0) return Abandon(dc, Failed("StartDocW"), error);
  *jobId = static_cast<DWORD>(id);
  for (std::size_t page = 0; page < job.plan.pages.size(); ++page) {
    if (StartPage(dc) <= 0) return Abandon(dc, Failed("StartPage"), error);
    std::string reason;
    const cardprint::PreparedSide* side = job.pages->Page(page, &reason);
    // Page and DrawSide give their own reason, so GetLastError is not asked here.
    if (side == nullptr || !cardprint::DrawSide(dc, *side, &reason)) return Abandon(dc, reason, error);
    if (EndPage(dc) <= 0) return Abandon(dc, Failed("EndPage"), error);
  }
  if (EndDoc(dc) <= 0) return Abandon(dc, Failed("EndDoc"), error);
  DeleteDC(dc);
  return true;
}

bool WaitUntilPrinted(unsigned timeoutMs) { return host::WaitForQueueEmpty(host::DefaultPrinterName(), timeoutMs); }
bool WaitUntilJobPrinted(DWORD jobId, unsigned timeoutMs) { return host::WaitForJob(jobId, timeoutMs); }

}  // namespace endtoend
