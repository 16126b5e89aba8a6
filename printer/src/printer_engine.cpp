/*
 * Acts out the printer behind the port: Accept feeds bytes to the reader, which calls back with
 * commands, images, firmware and stream anomalies, and these change the state, the card in hand
 * and the answers that TakeAnswer gives out. One error stands at a time in faults_.error and
 * further ones wait in behind_. A command stopped by an error is kept in held_ and run again once
 * the error is cleared. Print and FinishCard need a card in card_, which TakeCard provides.
 * Finished cards, sleep time and the dirty flag pile up until the caller takes them, which also
 * resets them.
 */
#include "printer_engine.h"

#include <algorithm>
#include <cstdio>

#include "text_util.h"

namespace vprinter {
namespace {

constexpr char kAck = 0x06;
constexpr char kNak = 0x15;
constexpr char kEot = 0x04;
// Answer of the "garbled" fault: neither ACK nor NAK first.
constexpr const char* kGarbage = "?\x7F#";
// On reaching this count, Log drops the older half of the card's lines.
constexpr std::size_t kCardLogLines = 5000;
constexpr std::size_t kAnomaliesKept = 1000;

std::string TwoDigits(int code) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", code % 100);
  return text;
}

}  // namespace

// With cardsKept 0 FinishCard empties kept_ at once, but the card still reaches TakeFinished.
PrinterEngine::PrinterEngine(const PrinterState& state, const Faults& faults, std::size_t cardsKept)
    : state_(state), faults_(faults), cardsKept_(cardsKept) {}

// Returns how many bytes were taken, which can be fewer than size or 0; the caller has to offer
// the rest again. shortWrites 0 means no limit.
std::size_t PrinterEngine::Accept(const std::uint8_t* data, std::size_t size) {
  std::size_t take = size;
  if (faults_.shortWrites != 0 && take > faults_.shortWrites) take = faults_.shortWrites;
  std::size_t done = 0;
  // Fed in steps only while a fault waits for a point inside an image; a port that goes takes no more.
  while (done < take && !faults_.unplugged && !stalled_) {
    // The step ends where the nearest armed image fault is due, so StrikeInImages sees that point
    // before any later byte is fed.
    const std::size_t step = ImageStep(take - done);
    reader_.Feed(data + done, step, *this);
    done += step;
    StrikeInImages();
  }
  return done;
}

// What does not fit in capacity stays in out_ for the next call.
std::size_t PrinterEngine::TakeAnswer(std::uint8_t* buffer, std::size_t capacity) {
  const std::size_t count = std::min(capacity, out_.size());
  std::copy(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(count), buffer);
  out_.erase(0, count);
  return count;
}

// On false, *status is left untouched. Error 4 gives 0x30 and other errors 0x10, before
// statusBits, which can set bits but not clear them.
bool PrinterEngine::StatusByte(std::uint8_t* status) const {
  if (faults_.statusUnreadable || faults_.unplugged) return false;
  if (faults_.error == 0) {
    *status = 0x18;  // no error, selected
  } else {
    *status = 0x10 | (faults_.error == 4 ? 0x20 : 0x00);  // error; out of cards is paper empty
  }
  *status = static_cast<std::uint8_t>(*status | faults_.statusBits);
  return true;
}

// EndStrictError lifts only an error that strict mode raised.
void PrinterEngine::PortReset() {
  reader_.Reset();
  Log("(port reset)");
  Reset({}, {});
  EndStrictError();
}

void PrinterEngine::PressButton() {
  Log("(button pressed)");
  if (faults_.error != 0) Note("error " + TwoDigits(faults_.error) + " cleared");
  for (const Behind& next : behind_) Note("error " + TwoDigits(next.code) + " cleared");
  // Only the faults of the line are carried over. The standing error, a pending one, and settings
  // such as silent, garbled and shortWrites go back to their defaults.
  Faults line;
  line.statusBits = faults_.statusBits;
  line.garbleEvery = faults_.garbleEvery;
  line.answerDelayMs = faults_.answerDelayMs;
  line.unplugged = faults_.unplugged;
  faults_ = line;
  behind_.clear();
  clearsAt_ = -1;
  clearsAfterMs_ = -1;
  strictError_ = false;
  dirty_ = true;
  // Comes last: with an error still standing the held command could be refused again.
  RunHeldAgain();
}

void PrinterEngine::RunHeldAgain() {
  if (held_.empty()) return;
  std::string again;
  // held_ must be empty before the command runs, so that it can be held anew if it meets another
  // error.
  again.swap(held_);
  // Keeps armed faults from counting or striking at this second run.
  replaying_ = true;
  OnCommand(again);
  replaying_ = false;
}

void PrinterEngine::RaiseError(int code, long clearsAfterMs) {
  if (code <= 0) return;
  if (faults_.error == 0) {
    faults_.error = code;
    // The clock does not run yet; Asked starts it at the first status question.
    clearsAt_ = -1;
    clearsAfterMs_ = clearsAfterMs;
    dirty_ = true;
  } else if (code != faults_.error &&
             std::none_of(behind_.begin(), behind_.end(), [code](const Behind& b) { return b.code == code; })) {
    // A code that already stands or waits is not queued twice, and the clearing time that came
    // with the repeat is ignored.
    behind_.push_back({code, clearsAfterMs});
    Note("error " + TwoDigits(code) + " waits behind error " + TwoDigits(faults_.error));
    return;
  }
  Note("error " + TwoDigits(faults_.error) + " stands" +
       (clearsAfterMs_ >= 0 && faults_.error == code ? " (clears by itself)" : ""));
}

void PrinterEngine::ReplaceState(const PrinterState& state, const Faults& faults) {
  // Compared before faults_ is overwritten: the strict mark, and below it the clearing clock,
  // belong to the old error and last only if the same code still stands.
  strictError_ = strictError_ && faults.error == faults_.error;
  if (faults.error != faults_.error) {
    clearsAt_ = -1;
    clearsAfterMs_ = -1;
  }
  state_ = state;
  faults_ = faults;
  dirty_ = true;
}

// A card in hand that the new state does not know is dropped without going through FinishCard, so
// it is not handed out as finished.
void PrinterEngine::TakeOverState(const PrinterState& state, const Faults& faults) {
  if (card_ && card_->number != state.cardInPrinter) {
    card_.reset();
    cardLog_.clear();
    side_ = 0;
    ribbonUsed_ = false;
  }
  ReplaceState(state, faults);
}

void PrinterEngine::RejectCardLeftInside() {
  const unsigned number = state_.cardInPrinter;
  if (number == 0 || card_) return;
  // The state knows a card that this engine never held, so an empty one is made for FinishCard to
  // hand out.
  card_ = std::make_unique<PrintedCard>();
  card_->number = number;
  card_->job = state_.cardInPrinterJob;
  cardLog_.clear();
  Log("(a job begins with card " + std::to_string(number) + " still inside from a program that stopped)");
  FinishCard(true, "rejected, left unfinished");
}

std::vector<std::shared_ptr<const PrintedCard>> PrinterEngine::TakeFinished() {
  std::vector<std::shared_ptr<const PrintedCard>> cards;
  cards.swap(finished_);
  return cards;
}

// Times add up between calls: two panels at 300 ms each give 600 once, then 0.
unsigned PrinterEngine::TakeSleepMs() {
  const unsigned ms = sleepMs_;
  sleepMs_ = 0;
  return ms;
}

bool PrinterEngine::TakeDirty() {
  const bool dirty = dirty_;
  dirty_ = false;
  return dirty;
}

std::vector<std::shared_ptr<const PrintedCard>> PrinterEngine::KeptCards() const {
  return {kept_.begin(), kept_.end()};
}

std::vector<std::string> PrinterEngine::Transcript() const { return {session_.begin(), session_.end()}; }

void PrinterEngine::EjectUnfinished() {
  if (!card_) return;
  // Strict code 0: this anomaly raises no error, even in strict mode.
  Anomaly("card " + std::to_string(card_->number) + " still in the printer at the end of the stream", 0);
  FinishCard(false, "card left in the printer");
}

void PrinterEngine::Log(const std::string& line) {
  session_.push_back(line);
  if (session_.size() > kSessionLines) session_.pop_front();
  // At 5000 lines the first 2500 go and one marker takes their place, so the new line is number
  // 2502.
  if (cardLog_.size() >= kCardLogLines) {
    cardLog_.erase(cardLog_.begin(), cardLog_.begin() + kCardLogLines / 2);
    cardLog_.insert(cardLog_.begin(), "(earlier lines dropped)");
  }
  cardLog_.push_back(line);
}

void PrinterEngine::Note(const std::string& note) {
  // A note needs a line to hang on. cardLog_ may be empty on its own after a card is finished, and
  // then only session_ gets the note.
  if (session_.empty()) Log("");
  session_.back() += " -- " + note;
  if (!cardLog_.empty()) cardLog_.back() += " -- " + note;
}

void PrinterEngine::Anomaly(const std::string& what, int strictCode) {
  if (anomalies_.size() < kAnomaliesKept) anomalies_.push_back(what);
  Note("anomaly: " + what);
  if (state_.strict && strictCode != 0) {
    // Read before RaiseError changes it. Only an error that stands because of this anomaly is
    // marked as strict; one that was there before must outlast EndStrictError.
    const bool first = faults_.error == 0;
    RaiseError(strictCode);
    if (first) strictError_ = true;
  }
}

void PrinterEngine::EndStrictError() {
  if (!strictError_) return;
  strictError_ = false;
  if (faults_.error != 0) Note("error " + TwoDigits(faults_.error) + " of strict mode ended");
  faults_.error = 0;
  dirty_ = true;
}

bool PrinterEngine::Args(const std::vector<std::string>& args, std::size_t count) {
  if (args.size() == count) return true;
  Anomaly(mnemonic_ + " expects " + std::to_string(count) + " argument(s), got " + std::to_string(args.size()), 40);
  return false;
}

// low and high are both allowed. index counts from 0, the message from 1. After false, *value may
// still hold a number that was out of range.
bool PrinterEngine::Number(const std::vector<std::string>& args, std::size_t index, long low, long high,
                           long* value) {
  if (index < args.size() && ParseNumber(args[index], value) && *value >= low && *value <= high) return true;
  Anomaly(mnemonic_ + " argument " + std::to_string(index + 1) + " is not a number from " + std::to_string(low) +
              " to " + std::to_string(high),
          40);
  return false;
}

// The data waits in pendingData_ until the next status question. An addition that would pass the
// limit is dropped whole, not cut.
void PrinterEngine::Answer(const std::string& data) {
  if (pendingData_.size() + data.size() > kAnswerLimit) {
    Anomaly("answer data beyond " + std::to_string(kAnswerLimit) + " bytes dropped", 0);
    return;
  }
  pendingData_ += data;
}

void PrinterEngine::Queue(const std::string& bytes) {
  // Dropped whole, so the reader does not get half an answer.
  if (out_.size() + bytes.size() > kAnswerLimit) {
    Note("answer dropped: " + std::to_string(kAnswerLimit) + " answer bytes are waiting to be read");
    return;
  }
  out_ += bytes;
  Note("answers " + Printable(bytes));
}

void PrinterEngine::ErrorStatus(const std::vector<std::string>& args, const std::string&) {
  // A wrong argument is still answered. In strict mode, with no error standing, error 40 is raised
  // here and reported by this same answer.
  if (args.size() != 1 || args[0] != "2") Anomaly("E expects the argument 2", 40);
  Asked();
  std::string answer;
  // A standing error goes before pendingNak_, and that before data with ACK. Error 4 is sent as
  // the bytes 15 30 34 04 in hex.
  if (faults_.error != 0) {
    answer = std::string(1, kNak) + TwoDigits(faults_.error) + kEot;
  } else if (pendingNak_ >= 0) {
    answer = std::string(1, kNak) + std::to_string(pendingNak_) + kEot;
  } else {
    answer = pendingData_ + kAck;
  }
  // The question uses these up whatever was answered, so data passed over for an error or lost to
  // silence is not sent later.
  pendingData_.clear();
  pendingNak_ = -1;
  if (faults_.silent) {
    Note("silent: no answer");
    return;
  }
  // Silent questions do not count. garbleEvery 3 spoils the third, sixth and ninth answer.
  ++answersGiven_;
  if (faults_.garbled || garbleNext_ || (faults_.garbleEvery != 0 && answersGiven_ % faults_.garbleEvery == 0)) {
    answer = kGarbage;
  }
  garbleNext_ = false;
  if (faults_.answerDelayMs != 0) {
    // Tick moves it to out_ once the time has come.
    delayed_.push_back({now_ + static_cast<double>(faults_.answerDelayMs), answer});
    Note("answer due in " + std::to_string(faults_.answerDelayMs) + " ms");
    return;
  }
  Queue(answer);
}

bool PrinterEngine::TakeCard() {
  if (card_) return true;
  // pendingAfterCards 2 lets two cards through and strikes when the third is wanted.
  if (faults_.pendingError != 0 && faults_.pendingAfterCards <= 0) {
    const int code = faults_.pendingError;
    // Cleared before the error is raised, so that the held command gets its card when it runs
    // again.
    faults_.pendingError = 0;
    faults_.pendingAfterCards = 0;
    RaiseError(code);
    if (held_.empty()) held_ = commandText_;
    return false;
  }
  if (state_.hopperCards == 0) {
    RaiseError(4);
    if (held_.empty()) held_ = commandText_;
    return false;
  }
  // A negative count is not used up, so the hopper never runs empty.
  if (state_.hopperCards > 0) --state_.hopperCards;
  if (faults_.pendingError != 0) --faults_.pendingAfterCards;
  card_ = std::make_unique<PrintedCard>();
  card_->number = state_.nextCard;
  card_->job = job_;
  state_.cardInPrinter = card_->number;
  state_.cardInPrinterJob = job_;
  // 9999 is followed by 1, since 0 in cardInPrinter means no card.
  state_.nextCard = state_.nextCard >= 9999 ? 1 : state_.nextCard + 1;
  side_ = 0;
  ribbonUsed_ = false;
  dirty_ = true;
  Note("card " + std::to_string(card_->number) + " taken from the hopper");
  return true;
}

bool PrinterEngine::UseRibbon() {
  // Further calls for the same card cost no ribbon while ribbonUsed_ is set.
  if (ribbonUsed_) return true;
  if (state_.ribbonCode == 0 || state_.ribbonRemaining <= 0) {
    RaiseError(1);
    if (held_.empty()) held_ = commandText_;
    return false;
  }
  --state_.ribbonRemaining;
  ribbonUsed_ = true;
  dirty_ = true;
  return true;
}

void PrinterEngine::Print(Panel panel, const Plane& source, bool everywhere) {
  Plane& plane = card_->sides[side_].planes[static_cast<int>(panel)];
  if (!plane.empty()) {
    const std::string twice = std::string(PanelName(panel)) + " on the " + (side_ ? "back" : "front");
    card_->printedTwice.push_back(twice);
    Anomaly(twice + " of card " + std::to_string(card_->number) + " printed a second time", 0);
  }
  // An empty plane means not printed and a plane of zeros printed blank, so even a blank print is
  // noticed when the panel comes again. A source of the wrong size leaves the plane as it is but
  // still counts as a panel.
  if (plane.empty()) plane.assign(kCardDots, 0);
  if (everywhere) {
    std::fill(plane.begin(), plane.end(), 1);
  } else if (source.size() == kCardDots) {
    // Through plain pointers, so that the loop runs over whole vectors of dots.
    std::uint8_t* const to = plane.data();
    const std::uint8_t* const from = source.data();
    // The higher value wins, so a second print adds to the first: 5 over 12 stays 12.
    for (std::size_t i = 0; i < kCardDots; ++i) to[i] = std::max(to[i], from[i]);
  }
  ++state_.panelsPrinted;
  sleepMs_ += state_.panelTimeMs;
  dirty_ = true;
  Note(std::string(PanelName(panel)) + " printed on the " + (side_ ? "back" : "front") + " of card " +
       std::to_string(card_->number));
}

void PrinterEngine::FinishCard(bool rejected, const std::string& why) {
  card_->rejected = rejected;
  // Noted before the log is copied, so the card's own transcript tells why it left.
  Note(why + ": card " + std::to_string(card_->number));
  state_.cardInPrinter = 0;
  state_.cardInPrinterJob = 0;
  dirty_ = true;
  card_->transcript = cardLog_;
  cardLog_.clear();
  // Ownership passes from card_ to the shared pointers in kept_ and finished_; card_ is null from
  // here on.
  std::shared_ptr<const PrintedCard> card(card_.release());
  kept_.push_back(card);
  while (kept_.size() > cardsKept_) kept_.pop_front();
  finished_.push_back(card);
  ++cardsOut_;
  side_ = 0;
  ribbonUsed_ = false;
}

void PrinterEngine::DropCard(const std::string& why) {
  if (card_) FinishCard(true, why);
}

Plane PrinterEngine::AreaMask(const std::vector<Area>& areas) {
  Plane mask(kCardDots, 0);
  for (const Area& area : areas) {
    // Areas reach from x to x + w and y to y + h inclusive, cut at the card's edge.
    const long x0 = std::max(0L, area.x);
    const long y0 = std::max(0L, area.y);
    const long x1 = std::min(static_cast<long>(kCardWidth - 1), area.x + area.w);
    const long y1 = std::min(static_cast<long>(kCardHeight - 1), area.y + area.h);
    for (long y = y0; y <= y1; ++y) {
      // Later areas win where they overlap, and mode 0 clears dots set before. An area wholly off
      // the card gives an empty range.
      for (long x = x0; x <= x1; ++x) mask[static_cast<std::size_t>(y * kCardWidth + x)] = area.mode ? 1 : 0;
    }
  }
  return mask;
}

void PrinterEngine::OnCommand(const std::string& text) {
  Log(Printable(text));
  std::size_t length = 0;
  // After a leading v only capitals belong to the mnemonic. "E 2" gives E and the argument 2; "E2"
  // gives the same, but marked as attached.
  if (!text.empty() && text[0] == 'v') {
    length = 1;
    while (length < text.size() && text[length] >= 'A' && text[length] <= 'Z') ++length;
  } else {
    while (length < text.size() &&
           ((text[length] >= 'A' && text[length] <= 'Z') || std::string_view("+$&!*%_").find(text[length]) !=
                                                                   std::string_view::npos)) {
      ++length;
    }
  }
  const std::string mnemonic = text.substr(0, length);
  std::string rest;
  std::vector<std::string> args;
  bool attached = false;
  if (length < text.size()) {
    if (text[length] == ' ') {
      // Only one blank is removed; more stay in rest for the handler.
      rest = text.substr(length + 1);
    } else {
      rest = text.substr(length);
      attached = true;
    }
    args = SplitBlanks(rest);
  }
  const auto& commands = Commands();
  const auto found = commands.find(mnemonic);
  mnemonic_ = mnemonic.empty() ? Printable(text.substr(0, 8)) : mnemonic;
  // Asked before the lookup result is used, so a fault can also strike at an unknown command.
  if (StrikesAtCommand(mnemonic, text)) return;
  if (found == commands.end()) {
    Anomaly("unknown command " + mnemonic_, 10);
    return;
  }
  if (attached && mnemonic != "&L") Anomaly(mnemonic + " argument not preceded by a blank", 40);
  // Commands without the mechanism flag run despite an error. In strict mode the anomaly just
  // above can have raised the error that refuses this very command.
  if (found->second.mechanism && faults_.error != 0) {
    // The port monitor sends one command and then asks for the state, so the first refused
    // command is the one its job continues with once the error is cleared.
    const bool hold = held_.empty();
    if (hold) held_ = text;
    Note("refused: error " + TwoDigits(faults_.error) + " stands" + (hold ? "; held until the button" : ""));
    return;
  }
  // TakeCard and UseRibbon put this into held_ when the command fails halfway.
  commandText_ = text;
  (this->*found->second.handler)(args, rest);
}

void PrinterEngine::OnImage(ImageBlock&& block) {
  std::string what;
  if (block.target == ImageTarget::Dye) {
    static const char* const names[] = {"yellow", "magenta", "cyan", "dye black"};
    what = names[block.panel];
  } else {
    what = block.target == ImageTarget::Black ? "black" : "varnish";
  }
  Log(Printable(block.header) + " [" + what + " image, format " + std::to_string(block.format) + ", " +
      std::to_string(block.bytes) + " data bytes]");
  for (const std::string& problem : block.problems) Anomaly(what + " image: " + problem, 40);
  // The list of problems may be shorter than their count.
  if (block.problemCount > block.problems.size()) {
    Note(std::to_string(block.problemCount - block.problems.size()) + " more problems in this image");
  }
  if (block.runClipped) Note("the last run reached past the end of the image and was cut");
  if (block.target == ImageTarget::Dye) {
    dye_[block.panel] = std::move(block.image);
    return;
  }
  Plane mask = std::move(block.image);
  // Polarity 0 swaps 0 and 1, so that in the stored mask 1 marks a dot to print.
  if (block.polarity == 0) {
    for (auto& dot : mask) dot ^= 1;
  }
  if (block.target == ImageTarget::Black) {
    mono_ = std::move(mask);
  } else {
    varnishImage_ = std::move(mask);
  }
}

void PrinterEngine::OnFirmware(std::size_t size, bool checkOk, bool closed) {
  Log("DC [firmware, " + std::to_string(size) + " bytes, check byte " + (checkOk ? "right" : "wrong") + "]");
  if (!checkOk || !closed) {
    // Strict code 0, because error 60 follows in either mode and must not be marked as one of
    // strict mode.
    Anomaly("firmware download refused", 0);
    RaiseError(60);
    return;
  }
  ++state_.firmwareDownloads;
  state_.lastFirmwareSize = static_cast<unsigned long>(size);
  dirty_ = true;
  Note("firmware accepted");
}

void PrinterEngine::OnAnomaly(const std::string& what) {
  // Gives the anomaly a line of its own; otherwise its note would hang on the previous command.
  Log("(stream)");
  Anomaly(what, 10);
}

}  // namespace vprinter
