// Faults that strike at a chosen point of the stream, errors that clear by themselves, answers that come late,
// a port that goes away.
#include <algorithm>
#include <cstdio>

#include "printer_engine.h"
#include "text_util.h"

namespace vprinter {
namespace {

std::string TwoDigits(int code) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", code % 100);
  return text;
}

}  // namespace

// Fields not set here keep the defaults of FaultTrigger. A negative clearsAfterMs means the error
// does not clear by itself.
FaultTrigger ErrorAtCommand(int code, const std::string& mnemonic, long occurrence, long clearsAfterMs) {
  FaultTrigger t;
  t.code = code;
  t.mnemonic = mnemonic;
  t.occurrence = occurrence;
  t.clearsAfterMs = clearsAfterMs;
  return t;
}

// image counts from 1, starting with the first block that begins after Arm.
FaultTrigger ErrorInImage(int code, long image, long afterBytes, long clearsAfterMs) {
  FaultTrigger t = ErrorAtCommand(code, "", 1, clearsAfterMs);
  t.image = image;
  t.afterBytes = afterBytes;
  return t;
}

// A place inside an image outweighs a mnemonic. Error 4 at the second &L, clearing after 500 ms,
// reads "error 4 at &L 2 clears-after 500".
std::string TriggerText(const FaultTrigger& t) {
  std::string text = t.unplug ? "unplug" : t.garble ? "garble" : t.stall ? "stall" : "error " + std::to_string(t.code);
  if (t.image > 0) {
    text += " in-image " + std::to_string(t.image) + " after " + std::to_string(t.afterBytes);
  } else if (!t.mnemonic.empty()) {
    text += " at " + t.mnemonic + " " + std::to_string(t.occurrence);
  }
  if (t.code != 0 && t.clearsAfterMs >= 0) text += " clears-after " + std::to_string(t.clearsAfterMs);
  return text;
}

void PrinterEngine::Tick(double nowMs) {
  now_ = std::max(now_, nowMs);
  // Only the front is looked at, so answers leave in the order they were given, even if a later
  // one has an earlier due time.
  while (!delayed_.empty() && delayed_.front().due <= now_) {
    Queue(delayed_.front().bytes);
    delayed_.pop_front();
  }
  // Cover closed, cards loaded: the error goes as the button would take it, one at a time.
  while (faults_.error != 0 && clearsAt_ >= 0 && clearsAt_ <= now_) {
    Log("(error " + TwoDigits(faults_.error) + " cleared by itself)");
    faults_.error = 0;
    clearsAt_ = -1;
    clearsAfterMs_ = -1;
    strictError_ = false;
    dirty_ = true;
    // RaiseError leaves clearsAt_ at -1, so the next error's clock waits for a status question of
    // its own.
    StandNext();
    if (faults_.error == 0) RunHeldAgain();
  }
}

// The wait starts with the first status question after the error, and later questions do not
// extend it. Raised at 1000 and asked about at 3000, with 500 ms to wait, the error goes at the
// first Tick from 3500 on.
void PrinterEngine::Asked() {
  if (faults_.error != 0 && clearsAfterMs_ >= 0 && clearsAt_ < 0) {
    clearsAt_ = now_ + static_cast<double>(clearsAfterMs_);
  }
}

void PrinterEngine::StandNext() {
  if (behind_.empty()) return;
  const Behind next = behind_.front();
  behind_.pop_front();
  RaiseError(next.code, next.clearsAfterMs);
}

void PrinterEngine::SetUnplugged(bool on) {
  if (faults_.unplugged == on) return;
  faults_.unplugged = on;
  dirty_ = true;
  if (on) {
    Log("(port gone)");
    return;
  }
  // Plugged in again after it was gone: the printer starts afresh, as after a power cycle.
  Log("(port back: the printer starts afresh)");
  reader_.Reset();
  Reset({}, {});
  // Answers still queued or delayed belong to the time before the port went and must not reach the
  // new session.
  out_.clear();
  delayed_.clear();
  faults_.error = 0;
  behind_.clear();
  clearsAt_ = -1;
  clearsAfterMs_ = -1;
  strictError_ = false;
}

void PrinterEngine::SetStalled(bool on) {
  if (stalled_ == on) return;
  stalled_ = on;
  Log(on ? "(port stalled: nothing more is taken)" : "(port takes data again)");
}

void PrinterEngine::Arm(const FaultTrigger& trigger) {
  ArmedTrigger armed;
  armed.trigger = trigger;
  // Image numbers count from this moment: armed after 3 blocks have started, image 2 means block
  // 5.
  armed.imageBase = reader_.ImagesStarted();
  triggers_.push_back(armed);
  Log("(armed: " + TriggerText(trigger) + ")");
}

std::vector<FaultTrigger> PrinterEngine::Armed() const {
  std::vector<FaultTrigger> armed;
  for (const ArmedTrigger& a : triggers_) armed.push_back(a.trigger);
  return armed;
}

std::vector<int> PrinterEngine::ErrorsBehind() const {
  std::vector<int> codes;
  for (const Behind& b : behind_) codes.push_back(b.code);
  return codes;
}

void PrinterEngine::Strike(const FaultTrigger& trigger, const std::string& where) {
  if (trigger.unplug) {
    // Noted first, since SetUnplugged logs a line of its own and the note would land on that one.
    Note("the port goes " + where);
    SetUnplugged(true);
    return;
  }
  if (trigger.stall) {
    Note("the port stalls " + where);
    SetStalled(true);
    return;
  }
  if (trigger.garble) {
    Note("the next answer is garbled (" + where + ")");
    garbleNext_ = true;
    return;
  }
  Note("error " + TwoDigits(trigger.code) + " strikes " + where);
  RaiseError(trigger.code, trigger.clearsAfterMs);
}

bool PrinterEngine::StrikesAtCommand(const std::string& mnemonic, const std::string& text) {
  // A replayed command was counted on its first run; counting it again would make faults strike
  // too early.
  if (replaying_) return false;
  // Every fault armed at this point strikes: the first error stands, the others wait behind it.
  std::vector<FaultTrigger> due;
  for (auto it = triggers_.begin(); it != triggers_.end();) {
    // && stops before ++it->seen unless the command matches, so only matching ones count.
    // Occurrence 3 lets two pass and strikes at the third.
    if (it->trigger.image <= 0 && it->trigger.mnemonic == mnemonic && ++it->seen >= it->trigger.occurrence) {
      due.push_back(it->trigger);
      it = triggers_.erase(it);
    } else {
      ++it;
    }
  }
  bool stopped = false;
  for (const FaultTrigger& trigger : due) {
    Strike(trigger, "at " + mnemonic);
    if (trigger.garble || trigger.stall) continue;  // the line is at fault, not the command
    stopped = true;
  }
  // Like an error the command itself raised: it is held and runs again once the error is cleared.
  if (stopped && !faults_.unplugged && held_.empty()) held_ = text;
  // true makes OnCommand return before it looks at or runs the command's handler.
  return stopped;
}

std::size_t PrinterEngine::ImageStep(std::size_t wanted) {
  std::size_t step = wanted;
  for (const ArmedTrigger& a : triggers_) {
    if (a.trigger.image <= 0) continue;
    const std::size_t target = a.imageBase + static_cast<std::size_t>(a.trigger.image);
    if (reader_.InImageData() && reader_.ImagesStarted() == target) {
      const std::size_t at = static_cast<std::size_t>(std::max(0L, a.trigger.afterBytes));
      const std::size_t done = reader_.ImageBytes();
      // Up to the point and no further: with afterBytes 100 and 40 bytes done, the step is at most
      // 60.
      step = std::min(step, at > done ? at - done : 1);
    } else if (reader_.ImagesStarted() < target) {
      step = 1;  // crawl until the block it waits for has begun
    }
  }
  return step;
}

void PrinterEngine::StrikeInImages() {
  for (auto it = triggers_.begin(); it != triggers_.end();) {
    const FaultTrigger& t = it->trigger;
    const std::size_t target = it->imageBase + static_cast<std::size_t>(t.image);
    // An image that ended, or was followed by another, before afterBytes was reached still sets
    // the fault off, so it strikes late rather than not at all.
    const bool due = t.image > 0 && reader_.ImagesStarted() >= target &&
                     (reader_.ImagesStarted() > target || !reader_.InImageData() ||
                      reader_.ImageBytes() >= static_cast<std::size_t>(std::max(0L, t.afterBytes)));
    if (!due) {
      ++it;
      continue;
    }
    // Copied before the erase, since t refers into the element that goes.
    const FaultTrigger trigger = t;
    it = triggers_.erase(it);
    Strike(trigger, "inside image block " + std::to_string(target) + " after " +
                        std::to_string(reader_.ImageBytes()) + " data bytes");
  }
}

}  // namespace vprinter
