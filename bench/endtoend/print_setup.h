// The whole print path in this process, for the length of a run: a fresh system root, the platform clock
// sped up, a scripted user, the spooler despooling and the in-process virtual printer held open.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "fast_clock.h"
#include "scripted_user_scope.h"
#include "temp_system_root.h"
#include "virtual_printer/card.h"

namespace vprinter {
class VirtualPrinter;
}

namespace endtoend {

// Instant: only the despool thread waits on the platform clock here (the monitor's pacing sleeps). The
// client waits for the despooler's job start in real time, and the in-process printer answers within the
// write, so no wait of one thread on another is cut short; the pacing costs no real time at all and the
// same sleeps are asked for as at a finite speed.
inline constexpr double kClockFactor = host::kInstantClock;

// Prints the ribbon could still give before the low-ribbon alert; set at the start so no run ever
// reaches the alert or the ribbon's end.
inline constexpr long kRibbonPrints = 1000000;

class PrintSetup {
 public:
  PrintSetup();
  ~PrintSetup();
  PrintSetup(const PrintSetup&) = delete;
  PrintSetup& operator=(const PrintSetup&) = delete;

  // False with the reason when the path could not be set up; nothing else may be used then.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  const std::string& rootPath() const { return root_.path(); }
  host::ScriptedUser& user() { return user_.user(); }
  // Cards the printer put out since the run began.
  unsigned long CardsOut() const;
  // What the printer keeps of the card it put out last.
  std::optional<vprinter::PrintedCard> LastCard() const;

  // Despooling stops while a job is spooled to be read back whole, then starts again.
  void StopDespooling();
  bool StartDespooling();

 private:
  // Declared in order of need: the root outlives everything that writes into it.
  testsupport::TempSystemRoot root_;
  testsupport::FastClock clock_{kClockFactor};
  testsupport::ScriptedUserScope user_;
  // Held so the printer (and its card count) stays the same while ports open and close for each job.
  std::shared_ptr<vprinter::VirtualPrinter> printer_;
  bool spooling_ = false;
  std::string error_;
};

}  // namespace endtoend
