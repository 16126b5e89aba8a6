/*
 * Puts a mutex, a clock and a state file around the printer engine, which does the printing work.
 * Calls that move bytes, ask for the status or press the button run as one step: under the lock
 * the engine is told the time, the step acts, and Collect saves a changed state and takes out
 * finished cards and sleep time. Card files and the sleep follow once the lock is released, so
 * other threads can use the printer meanwhile. BeginJob reads the state file again and takes over
 * a text that differs from the one last read or saved.
 */
#include "virtual_printer/printer.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "printer_engine.h"

namespace vprinter {
namespace {

std::string StatePath(const PrinterOptions& options) { return options.stateDir + "/" + kStateFileName; }

// False when the file cannot be opened, with *text left as it was. An empty file gives true and an
// empty text.
bool ReadText(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  *text = all.str();
  return true;
}

bool SaveText(const std::string& path, const std::string& text, std::string* error) {
  // Written aside and renamed, so a crash never leaves half a state file.
  const std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    // Closed before the test because buffered bytes may reach the disk only here, and a failed
    // flush shows in the stream's state afterwards.
    out.close();
    if (!out) {
      *error = "cannot write " + temporary;
      return false;
    }
  }
  std::error_code code;
  std::filesystem::rename(temporary, path, code);
  if (code) {
    *error = "cannot replace " + path + ": " + code.message();
    return false;
  }
  return true;
}

}  // namespace

// What one step leaves to be done without the lock. It owns all it needs: the shared pointers keep
// the cards alive, and the copied sleep function stays valid if SetSleep replaces the one in
// options_.
struct VirtualPrinter::Aftermath {
  std::vector<std::shared_ptr<const PrintedCard>> cards;
  bool panelPictures = false;
  unsigned sleepMs = 0;
  std::function<void(unsigned)> sleep;
};

// File trouble does not stop construction: it is noted in fileErrors_ and the engine is built all
// the same. An empty stateDir turns off all file work, whatever the other options say.
VirtualPrinter::VirtualPrinter(PrinterOptions options) : options_(std::move(options)) {
  PrinterState state;
  Faults faults;
  if (!options_.stateDir.empty()) {
    std::error_code code;
    std::filesystem::create_directories(options_.stateDir, code);
    if (code) fileErrors_.push_back("cannot create " + options_.stateDir + ": " + code.message());
  }
  // Read straight into stateFile_, so that the first BeginJob can tell whether the file has
  // changed since.
  if (options_.persist && !options_.stateDir.empty() && ReadText(StatePath(options_), &stateFile_)) {
    std::string problems;
    if (!ParseStateText(stateFile_, &state, &faults, &problems)) fileErrors_.push_back(StatePath(options_) + ": " + problems);
  }
  engine_ = std::make_unique<PrinterEngine>(state, faults, options_.cardsKept);
}

VirtualPrinter::~VirtualPrinter() = default;

// Needs mutex_ held, as it empties the engine's results and may write the state file. The setters
// call it too, so that their change is saved before they return.
VirtualPrinter::Aftermath VirtualPrinter::Collect() {
  Aftermath after;
  after.cards = engine_->TakeFinished();
  after.panelPictures = engine_->State().panelPictures;
  after.sleepMs = engine_->TakeSleepMs();
  if (after.sleepMs) after.sleep = options_.sleep;
  if (engine_->TakeDirty() && options_.persist && !options_.stateDir.empty()) {
    std::string error;
    const std::string text = "# virtual card printer state\n" + StateText(engine_->State(), engine_->CurrentFaults());
    if (SaveText(StatePath(options_), text, &error)) {
      // Remembered only after a successful save. After a failed one stateFile_ still matches the
      // old file, so BeginJob does not mistake that file for another program's change and undo the
      // newer state.
      stateFile_ = text;
    } else {
      fileErrors_.push_back(error);
    }
  }
  return after;
}

// The order matters: a state from the file is taken over first, then a card left inside is
// rejected, and only then does the new job number apply. Without a readable file the engine keeps
// the state it has.
void VirtualPrinter::BeginJob(unsigned long job) {
  Stepped([&] {
    // Read under the lock: a change this printer writes meanwhile is not taken for another program's.
    std::string text;
    if (options_.persist && !options_.stateDir.empty() && ReadText(StatePath(options_), &text) &&
        text != stateFile_) {
      PrinterState state;
      Faults faults;
      std::string problems;
      if (!ParseStateText(text, &state, &faults, &problems)) fileErrors_.push_back(StatePath(options_) + ": " + problems);
      engine_->TakeOverState(state, faults);
      // Kept even when the text had problems, so the next job does not report and take over the
      // same text again.
      stateFile_ = text;
    }
    engine_->RejectCardLeftInside();
    engine_->SetJob(job);
  });
}

void VirtualPrinter::EndJob() {
  std::lock_guard<std::mutex> lock(mutex_);
  engine_->SetJob(0);
}

// Must be called without mutex_, which it locks itself to note an error; std::mutex cannot be
// locked twice by one thread. The files are written before the sleep, so they are there when the
// waiting call returns.
void VirtualPrinter::Complete(Aftermath&& after) {
  if (options_.writeCardFiles && !options_.stateDir.empty()) {
    for (const auto& card : after.cards) {
      char name[16];
      // At least four digits: card 7 goes to "0007" and card 12345 to "12345".
      std::snprintf(name, sizeof name, "%04u", card->number);
      std::string error;
      if (!WriteCardFiles(*card, options_.stateDir + "/cards/" + name, after.panelPictures, &error)) {
        std::lock_guard<std::mutex> lock(mutex_);
        fileErrors_.push_back(error);
      }
    }
  }
  if (after.sleep && after.sleepMs) after.sleep(after.sleepMs);
}

// Time is in milliseconds. The default clock is the steady one, which does not jump when the
// system time is set. Needs mutex_ held, since SetClock may replace options_.now.
void VirtualPrinter::Tick() {
  const double now = options_.now ? options_.now()
                                  : std::chrono::duration<double, std::milli>(
                                        std::chrono::steady_clock::now().time_since_epoch()).count();
  engine_->Tick(now);
}

// The step runs with mutex_ held, so it may use engine_ but must not call a locking method of this
// class. The inner block ends before Complete because that takes the lock again and may sleep for
// long.
template <typename Step>
void VirtualPrinter::Stepped(Step&& step) {
  Aftermath after;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Tick();
    step();
    after = Collect();
  }
  Complete(std::move(after));
}

// True means the port took the call, not that it took all the bytes: *taken may be less than size,
// even 0. Null data is accepted only with size 0. On false *taken is 0.
bool VirtualPrinter::Write(const std::uint8_t* data, std::size_t size, std::size_t* taken) {
  bool ok = false;
  Stepped([&] {
    ok = (data || size == 0) && !engine_->Unplugged();
    *taken = ok ? engine_->Accept(data, size) : 0;
  });
  return ok;
}

// True with *got at 0 means there was nothing to hand over, which is how ReadAll finds the end. A
// null buffer is accepted only with capacity 0.
bool VirtualPrinter::Read(std::uint8_t* buffer, std::size_t capacity, std::size_t* got) {
  bool ok = false;
  Stepped([&] {
    ok = (buffer || capacity == 0) && !engine_->Unplugged();
    *got = ok && buffer ? engine_->TakeAnswer(buffer, capacity) : 0;
  });
  return ok;
}

bool VirtualPrinter::Status(std::uint8_t* status) {
  bool ok = false;
  // The button pressed by another process of the root, which cannot reach this printer otherwise: the
  // monitor asks for the status while it waits for an error to clear.
  const bool pressedElsewhere =
      !options_.stateDir.empty() && ::unlink((options_.stateDir + "/" + kButtonFileName).c_str()) == 0;
  // Removing the file both detects the press and uses it up, so one press counts once. It is
  // passed on before the status byte is made, so this very answer can show its effect.
  Stepped([&] {
    if (pressedElsewhere) engine_->PressButton();
    engine_->Asked();
    ok = engine_->StatusByte(status);
  });
  return ok;
}

bool VirtualPrinter::SoftReset() {
  bool ok = false;
  Stepped([&] {
    ok = !engine_->Unplugged();
    if (ok) engine_->PortReset();
  });
  return ok;
}

// Write may take only part: if it takes 4 bytes at a time, 10 bytes go out as 4, 4 and 2. Stopping
// at 0 taken prevents an endless loop; whatever answer is waiting is still read then.
std::string VirtualPrinter::Send(const std::string& bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::size_t done = 0;
  while (done < bytes.size()) {
    std::size_t taken = 0;
    if (!Write(data + done, bytes.size() - done, &taken) || taken == 0) break;
    done += taken;
  }
  return ReadAll();
}

std::string VirtualPrinter::ReadAll() {
  std::string answer;
  std::uint8_t buffer[1024];
  std::size_t got = 0;
  while (Read(buffer, sizeof buffer, &got) && got > 0) answer.append(reinterpret_cast<char*>(buffer), got);
  return answer;
}

void VirtualPrinter::PressButton() {
  Stepped([&] { engine_->PressButton(); });
}

void VirtualPrinter::RaiseError(int code, long clearsAfterMs) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The engine needs the present time first, because RaiseError passes it a delay but no time to
  // count from.
  Tick();
  engine_->RaiseError(code, clearsAfterMs);
  Collect();
}

void VirtualPrinter::Arm(const FaultTrigger& trigger) {
  std::lock_guard<std::mutex> lock(mutex_);
  engine_->Arm(trigger);
}

void VirtualPrinter::Disarm() {
  std::lock_guard<std::mutex> lock(mutex_);
  engine_->Disarm();
}

std::vector<FaultTrigger> VirtualPrinter::Armed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return engine_->Armed();
}

std::vector<int> VirtualPrinter::ErrorsBehind() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return engine_->ErrorsBehind();
}

void VirtualPrinter::SetUnplugged(bool on) {
  Stepped([&] { engine_->SetUnplugged(on); });
}

void VirtualPrinter::SetStalled(bool on) {
  Stepped([&] { engine_->SetStalled(on); });
}

bool VirtualPrinter::Stalled() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return engine_->Stalled();
}

// Changes a copy of the faults and hands it back with the unchanged state, all under one lock, so
// no other thread's change is lost in between. A negative card count becomes 0.
void VirtualPrinter::RaiseErrorAfterCards(int code, long cards) {
  std::lock_guard<std::mutex> lock(mutex_);
  Faults faults = engine_->CurrentFaults();
  faults.pendingError = code;
  faults.pendingAfterCards = cards < 0 ? 0 : cards;
  engine_->ReplaceState(engine_->State(), faults);
  Collect();
}

// A macro because the field's name is a parameter. It declares a lock and a local copy, so it fits
// once in a function body, and the caller's semicolon ends its last statement.
#define VPRINTER_SET_FAULT(field, value)                    \
  std::lock_guard<std::mutex> lock(mutex_);                 \
  Faults faults = engine_->CurrentFaults();                 \
  faults.field = value;                                     \
  engine_->ReplaceState(engine_->State(), faults);          \
  Collect()

void VirtualPrinter::SetSilent(bool on) { VPRINTER_SET_FAULT(silent, on); }
void VirtualPrinter::SetGarbled(bool on) { VPRINTER_SET_FAULT(garbled, on); }
void VirtualPrinter::SetStatusUnreadable(bool on) { VPRINTER_SET_FAULT(statusUnreadable, on); }
void VirtualPrinter::SetShortWrites(std::size_t most) { VPRINTER_SET_FAULT(shortWrites, most); }
#undef VPRINTER_SET_FAULT

Faults VirtualPrinter::CurrentFaults() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return engine_->CurrentFaults();
}

// Takes no lock of its own: CurrentFaults does, and locking here as well would block for ever.
int VirtualPrinter::StandingError() const { return CurrentFaults().error; }

PrinterState VirtualPrinter::State() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return engine_->State();
}

void VirtualPrinter::SetState(const PrinterState& state) {
  std::lock_guard<std::mutex> lock(mutex_);
  engine_->ReplaceState(state, engine_->CurrentFaults());
  Collect();
}

void VirtualPrinter::SetStrict(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  PrinterState state = engine_->State();
  state.strict = on;
  engine_->ReplaceState(state, engine_->CurrentFaults());
  Collect();
}

// Works on copies, so a refused key or value leaves the engine untouched.
bool VirtualPrinter::SetField(const std::string& key, const std::string& value, std::string* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  PrinterState state = engine_->State();
  Faults faults = engine_->CurrentFaults();
  if (!SetStateField(&state, &faults, key, value, error)) return false;
  // The wanted plug state is set aside and the present one put back, so ReplaceState sees no
  // change in it and SetUnplugged makes the transition. For other fields SetUnplugged just gets
  // the value already in force.
  const bool unplugged = faults.unplugged;
  faults.unplugged = engine_->CurrentFaults().unplugged;  // going and coming back is more than a field
  engine_->ReplaceState(state, faults);
  engine_->SetUnplugged(unplugged);
  Collect();
  return true;
}

bool VirtualPrinter::GetField(const std::string& key, std::string* value) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return GetStateField(engine_->State(), engine_->CurrentFaults(), key, value);
}

std::string VirtualPrinter::StateTextAll() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return StateText(engine_->State(), engine_->CurrentFaults());
}

void VirtualPrinter::SetSleep(std::function<void(unsigned ms)> sleep) {
  std::lock_guard<std::mutex> lock(mutex_);
  options_.sleep = std::move(sleep);
}

// The clock is called with mutex_ held, so it must not call back into this printer.
void VirtualPrinter::SetClock(std::function<double()> now) {
  std::lock_guard<std::mutex> lock(mutex_);
  options_.now = std::move(now);
}

std::vector<PrintedCard> VirtualPrinter::Cards() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<PrintedCard> cards;
  for (const auto& card : engine_->KeptCards()) cards.push_back(*card);
  return cards;
}

std::optional<PrintedCard> VirtualPrinter::LastCard() const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto cards = engine_->KeptCards();
  if (cards.empty()) return std::nullopt;
  return *cards.back();
}

unsigned long VirtualPrinter::CardsOut() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return engine_->CardsOut();
}

bool VirtualPrinter::CardInPrinter() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return engine_->CardInPrinter();
}

std::vector<std::string> VirtualPrinter::Transcript() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return engine_->Transcript();
}

std::vector<std::string> VirtualPrinter::Anomalies() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return engine_->Anomalies();
}

std::map<std::string, long> VirtualPrinter::HeadSettings() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return engine_->HeadSettings();
}

bool VirtualPrinter::Idle() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return engine_->ReaderIdle();
}

std::string VirtualPrinter::Position() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return engine_->ReaderPosition();
}

void VirtualPrinter::EjectUnfinished() {
  Stepped([&] { engine_->EjectUnfinished(); });
}

// Messages are only ever added, so each call returns the earlier ones again.
std::vector<std::string> VirtualPrinter::FileErrors() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return fileErrors_;
}

// The other half of Status, which removes the file. Two presses before the next status request
// count as one, since both write the same file. False when the directory does not exist.
bool PressButtonElsewhere(const std::string& stateDir) {
  // Whether it was written, not whether it is still there: the printer may have taken it already.
  std::ofstream out(stateDir + "/" + kButtonFileName);
  out << "pressed\n";
  out.close();
  return static_cast<bool>(out);
}

}  // namespace vprinter
