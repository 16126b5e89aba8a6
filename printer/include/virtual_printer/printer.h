// The virtual card printer: stands in for the card printer behind a port.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "virtual_printer/card.h"
#include "virtual_printer/link.h"
#include "virtual_printer/state.h"

namespace vprinter {

class PrinterEngine;

struct PrinterOptions {
  // Directory of the persistent state ("printer-state.txt") and the card output ("cards/NNNN/").
  // Empty: nothing is read or written.
  std::string stateDir;
  bool persist = true;          // read and write printer-state.txt
  bool writeCardFiles = true;   // write cards/NNNN/ for every card that leaves the printer
  std::size_t cardsKept = 8;    // finished cards kept in memory (a few MB each)
  // Called with the print time of the panels of one write (state field panel-time-ms); none: no wait.
  std::function<void(unsigned ms)> sleep;
  // The printer's clock in ms, for errors that clear by themselves and late answers; none: real time.
  std::function<double()> now;
};

// Thread-safe: the port's despool thread writes while others poll status, send requests or
// inject faults.
class VirtualPrinter : public Link {
 public:
  explicit VirtualPrinter(PrinterOptions options);
  ~VirtualPrinter() override;
  VirtualPrinter(const VirtualPrinter&) = delete;
  VirtualPrinter& operator=(const VirtualPrinter&) = delete;

  // Link.
  bool Write(const std::uint8_t* data, std::size_t size, std::size_t* taken) override;
  bool Read(std::uint8_t* buffer, std::size_t capacity, std::size_t* got) override;
  bool Status(std::uint8_t* status) override;
  bool SoftReset() override;

  // Convenience for tests: writes all of the text (offering the rest again after short writes)
  // and returns what the printer answered.
  std::string Send(const std::string& bytes);
  std::string ReadAll();

  // A job of the spooler begins (the port is this program's): the printer of a state directory is one
  // printer for every program, so what another program left in the state file since this printer last
  // read or wrote it is taken over, a card it left inside unfinished comes out rejected, and the cards
  // taken until EndJob are the job's.
  void BeginJob(unsigned long job);
  void EndJob();

  // The printer's button: clears every fault and runs again the command the error stopped.
  void PressButton();
  // Faults on demand.
  void RaiseError(int code, long clearsAfterMs = -1);  // now; -1: until the button
  void RaiseErrorAfterCards(int code, long cards); // when the printer takes a card after that many
  void Arm(const FaultTrigger& trigger);           // at a command or inside an image (state.h)
  void Disarm();
  std::vector<FaultTrigger> Armed() const;
  std::vector<int> ErrorsBehind() const;           // raised while another stood, in the order they come up
  void SetUnplugged(bool on);                      // off again: the printer starts afresh
  void SetStalled(bool on);                        // the port takes nothing while on
  bool Stalled() const;
  void SetSilent(bool on);
  void SetGarbled(bool on);
  void SetStatusUnreadable(bool on);
  void SetShortWrites(std::size_t most);            // 0: writes take everything
  Faults CurrentFaults() const;
  int StandingError() const;

  PrinterState State() const;
  void SetState(const PrinterState& state);
  void SetStrict(bool on);
  // Text form of single fields (names in state.h / README).
  bool SetField(const std::string& key, const std::string& value, std::string* error);
  bool GetField(const std::string& key, std::string* value) const;
  std::string StateTextAll() const;

  void SetSleep(std::function<void(unsigned ms)> sleep);
  void SetClock(std::function<double()> now);

  // What was printed.
  std::vector<PrintedCard> Cards() const;     // the last cards kept in memory, oldest first
  std::optional<PrintedCard> LastCard() const;
  unsigned long CardsOut() const;             // cards that left the printer since it was opened
  bool CardInPrinter() const;
  std::vector<std::string> Transcript() const;  // every command since the printer was opened
  std::vector<std::string> Anomalies() const;   // what broke the syntax or was malformed
  std::map<std::string, long> HeadSettings() const;  // last JOB, SXY and head adjustments
  // Between commands (nothing half read), and what is half read otherwise.
  bool Idle() const;
  std::string Position() const;
  const std::string& StateDir() const { return options_.stateDir; }
  // Finishes a card left in the printer; for offline decoding at the end of a stream.
  void EjectUnfinished();
  // Problems writing the state or card files (the printer goes on printing).
  std::vector<std::string> FileErrors() const;

 private:
  // Under the lock: takes what the last step produced; outside it: writes files and waits.
  struct Aftermath;
  Aftermath Collect();
  void Complete(Aftermath&& after);
  // Under the lock: brings the printer's clock up to now.
  void Tick();
  // Under the lock: the clock, then step(), then what it produced; outside it: files and waits.
  template <typename Step>
  void Stepped(Step&& step);

  PrinterOptions options_;
  mutable std::mutex mutex_;
  std::string stateFile_;  // the state file as this printer last read or wrote it
  std::unique_ptr<PrinterEngine> engine_;
  std::vector<std::string> fileErrors_;
};

// The printer of a state directory shared by everything in this process that opens it.
std::shared_ptr<VirtualPrinter> SharedPrinter(const std::string& stateDir);

// Name of the state file inside the state directory.
inline constexpr const char* kStateFileName = "printer-state.txt";
// A button press left for the process that drives the printer of the state directory; it takes it at
// its next status question.
inline constexpr const char* kButtonFileName = "button-pressed";
bool PressButtonElsewhere(const std::string& stateDir);

}  // namespace vprinter
