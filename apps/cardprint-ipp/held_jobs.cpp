#include "held_jobs.h"

#include <algorithm>

#include "monitor_reasons.h"
#include "win/user.h"

namespace cardipp {

std::vector<ActiveJob*> HeldJobs::Jobs() {
  std::lock_guard<std::mutex> lock(mutex_);
  return jobs_;
}

void HeldJobs::Begin(ActiveJob* job) {
  std::lock_guard<std::mutex> lock(mutex_);
  jobs_.push_back(job);
}

void HeldJobs::End(ActiveJob* job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.erase(std::remove(jobs_.begin(), jobs_.end(), job), jobs_.end());
  }
  if (job->noticeReasons != PAPPL_PREASON_NONE)
    papplPrinterSetReasons(job->printer, PAPPL_PREASON_NONE, job->noticeReasons);
}

void HeldJobs::Cancelled(ActiveJob* job) {
  job->cancelled = true;
  if (job->errorsShown > 0) {
    cancelWanted_ = true;
    host::WakeUserWaits();
  }
}

int HeldJobs::ShowMessageBox(const host::MessageBoxShown& box) {
  const UINT id = MessageIdOfText(box.text);
  const pappl_preason_t reason = ReasonOfMessageId(id);
  const std::string text = OneLine(box.text);
  // Only the error supervision shows its box system-modal: the job waits on it. Every other box informs.
  if ((box.type & MB_SYSTEMMODAL) != 0) return HoldForError(reason, text);
  for (ActiveJob* job : Jobs()) {
    papplPrinterSetReasons(job->printer, reason, PAPPL_PREASON_NONE);
    job->noticeReasons |= reason;
    papplJobSetMessage(job->job, "%s", text.c_str());
  }
  return host::DefaultAnswer(box.type);
}

int HeldJobs::HoldForError(pappl_preason_t reason, const std::string& text) {
  // The box names no printer; the jobs printing now are the ones it holds (one per printer at most).
  const std::vector<ActiveJob*> held = Jobs();
  bool cancelled = false;
  for (ActiveJob* job : held) {
    ++job->errorsShown;
    cancelled = cancelled || job->cancelled;
    papplPrinterSetReasons(job->printer, reason, PAPPL_PREASON_NONE);
    papplJobSetReasons(job->job, PAPPL_JREASON_PRINTER_STOPPED, PAPPL_JREASON_NONE);
    papplJobSetMessage(job->job, "Held at a printer error: %s", text.c_str());
  }
  ++open_;
  // With no job behind it (a printer request), nobody would ever clear it: the request is given up.
  const bool removed = !held.empty() && !cancelled && !host::UserWait(INFINITE, [this] { return cancelWanted_.load(); });
  --open_;
  if (open_ == 0) cancelWanted_ = false;
  for (ActiveJob* job : held) {
    --job->errorsShown;
    papplPrinterSetReasons(job->printer, PAPPL_PREASON_NONE, reason);
    papplJobSetReasons(job->job, PAPPL_JREASON_NONE, PAPPL_JREASON_PRINTER_STOPPED);
    papplJobSetMessage(job->job, removed ? "Printing: the printer error was cleared" : "Cancelled at a printer error");
  }
  // Removed: the error was cleared and the answer is dropped. Otherwise OK, the monitor's cancel.
  return removed ? 0 : IDOK;
}

}  // namespace cardipp
