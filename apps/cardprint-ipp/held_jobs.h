// How the language monitor's messages are answered in the printer application, where nobody sits in front
// of a message box. A printer error does not block on a box: the jobs printing are held with the error as
// their printer's state reason and "printer-stopped" as their own, until either the error is cleared at the
// printer (the monitor sees the port ready again and removes its box: the job goes on) or the IPP client
// cancels the job (the box is answered OK, which the monitor takes as the user's cancel). Messages that only
// inform (low ribbon, no ribbon, printer offline) are answered at once and shown as state reasons.
#pragma once

#include <pappl/pappl.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "host/user.h"

namespace cardipp {

// A PAPPL job while the platform prints it.
struct ActiveJob {
  pappl_job_t* job = nullptr;
  pappl_printer_t* printer = nullptr;
  std::atomic<bool> cancelled{false};  // the client cancelled the job
  std::atomic<int> errorsShown{0};
  pappl_preason_t noticeReasons = PAPPL_PREASON_NONE;  // from informing messages, dropped at the job's end
};

class HeldJobs : public host::User {
 public:
  int ShowMessageBox(const host::MessageBoxShown& box) override;

  void Begin(ActiveJob* job);
  void End(ActiveJob* job);
  // The client cancelled `job`: a box it waits on is answered.
  void Cancelled(ActiveJob* job);
  // Whether any message box is open now.
  bool ErrorOpen() const { return open_ > 0; }

 private:
  int HoldForError(pappl_preason_t reason, const std::string& text);
  std::vector<ActiveJob*> Jobs();

  std::mutex mutex_;
  std::vector<ActiveJob*> jobs_;
  std::atomic<int> open_{0};
  std::atomic<bool> cancelWanted_{false};
};

}  // namespace cardipp
