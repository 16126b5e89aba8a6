// The command language as this printer executes it.
#include <algorithm>

#include "printer_engine.h"
#include "stripe_formats.h"
#include "text_util.h"

namespace vprinter {
namespace {

using ArgList = std::vector<std::string>;

// Applies to the hologram list and the varnish list separately. The anomaly texts spell out 256,
// so they must change with it.
constexpr std::size_t kAreasLimit = 256;
// Bounds the head values, offsets and area fields; head values and area corners may also go down
// to its negative.
constexpr long kHeadLimit = 65535;

}  // namespace

// Maps each mnemonic to its handler and a flag. Some mnemonics share a handler that tells them
// apart by mnemonic_, such as Offset and EncoderFormat, so mnemonic_ must hold the current command
// before the handler is called.
const std::map<std::string, PrinterEngine::CommandInfo>& PrinterEngine::Commands() {
  static const std::map<std::string, CommandInfo> commands = {
      {"MASTER", {&PrinterEngine::Master, false}},
      {"JOB", {&PrinterEngine::Job, false}},
      {"SXY", {&PrinterEngine::Sxy, false}},
      {"+$C", {&PrinterEngine::HeadPanel, false}},
      {"+$L", {&PrinterEngine::HeadPanel, false}},
      {"+C", {&PrinterEngine::HeadValue, false}},
      {"+CH", {&PrinterEngine::HeadValue, false}},
      {"+CV", {&PrinterEngine::HeadValue, false}},
      {"$F", {&PrinterEngine::ClearDye, false}},
      {"IS", {&PrinterEngine::PrintDye, true}},
      {"F", {&PrinterEngine::ClearMono, false}},
      {"G", {&PrinterEngine::MonoHeader, false}},
      {"vG", {&PrinterEngine::MonoHeader, false}},
      {"I", {&PrinterEngine::PrintBlack, true}},
      {"IH", {&PrinterEngine::PrintHologram, true}},
      {"L", {&PrinterEngine::HologramArea, false}},
      {"!FF", {&PrinterEngine::SkipPanel, true}},
      {"vF", {&PrinterEngine::ClearVarnish, false}},
      {"vL", {&PrinterEngine::VarnishArea, false}},
      {"IV", {&PrinterEngine::PrintVarnish, true}},
      {"MF", {&PrinterEngine::Turn, true}},
      {"MO", {&PrinterEngine::Eject, true}},
      {"MI", {&PrinterEngine::Insert, true}},
      {"MC", {&PrinterEngine::Cancel, false}},
      {"&R", {&PrinterEngine::MagneticOpen, false}},
      {"&B", {&PrinterEngine::MagneticTrack, false}},
      {"&E*", {&PrinterEngine::MagneticEncode, true}},
      {"&L", {&PrinterEngine::MagneticRead, true}},
      {"&W", {&PrinterEngine::EncoderPosition, false}},
      {"&C", {&PrinterEngine::EncoderCoercivity, false}},
      {"&D", {&PrinterEngine::EncoderDensity, false}},
      {"&CDEW", {&PrinterEngine::EncoderFormat, false}},
      {"&CDER", {&PrinterEngine::EncoderFormat, false}},
      {"E", {&PrinterEngine::ErrorStatus, false}},
      {"!RIBBON", {&PrinterEngine::RibbonQuery, false}},
      {"!RIBLEN", {&PrinterEngine::RibbonLength, false}},
      {"V", {&PrinterEngine::Version, false}},
      {"!V", {&PrinterEngine::ReadValue, false}},
      {"%SERIE", {&PrinterEngine::Serial, false}},
      {"!NL", {&PrinterEngine::PanelCount, false}},
      {"ATM", {&PrinterEngine::SingleFeed, false}},
      {"A", {&PrinterEngine::TestCard, true}},
      {"SLAVE", {&PrinterEngine::Slave, false}},
      {"+O", {&PrinterEngine::Offset, false}},
      {"+OY", {&PrinterEngine::Offset, false}},
      {"+OB", {&PrinterEngine::Offset, false}},
      {"+OYB", {&PrinterEngine::Offset, false}},
      {"R", {&PrinterEngine::Reset, false}},
      {"RESET", {&PrinterEngine::Reset, false}},
      {"CLEAN", {&PrinterEngine::Clean, true}},
      {"CHECK_STATUS", {&PrinterEngine::CheckStatus, false}},
  };
  return commands;
}

void PrinterEngine::Master(const ArgList& args, const std::string&) {
  // The result of the argument check is not used, so the job start is noted even with surplus
  // arguments. Other commands without arguments treat it the same way.
  Args(args, 0);
  Note("job start");
}

void PrinterEngine::Job(const ArgList& args, const std::string&) {
  long mode = 0;
  if (Args(args, 1) && Number(args, 0, 0, 2, &mode)) head_["JOB"] = mode;
}

void PrinterEngine::Sxy(const ArgList& args, const std::string&) {
  long value = 0;
  if (Args(args, 1) && Number(args, 0, 0, kHeadLimit, &value)) head_["SXY"] = value;
}

// The panel becomes part of the key, so each panel keeps its own value: "+$C 2 100" sets
// head_["+$C 2"] to 100.
void PrinterEngine::HeadPanel(const ArgList& args, const std::string&) {
  long panel = 0;
  long value = 0;
  if (Args(args, 2) && Number(args, 0, 0, 3, &panel) && Number(args, 1, -kHeadLimit, kHeadLimit, &value)) {
    head_[mnemonic_ + " " + std::to_string(panel)] = value;
  }
}

// The mnemonic is the key, so +C, +CH and +CV are kept apart and a repeated command replaces its
// earlier value.
void PrinterEngine::HeadValue(const ArgList& args, const std::string&) {
  long value = 0;
  if (Args(args, 1) && Number(args, 0, -kHeadLimit, kHeadLimit, &value)) head_[mnemonic_] = value;
}

// An empty plane is what PrintDye takes as no image held.
void PrinterEngine::ClearDye(const ArgList& args, const std::string&) {
  Args(args, 0);
  for (Plane& plane : dye_) plane.clear();
}

void PrinterEngine::PrintDye(const ArgList& args, const std::string&) {
  long panel = 0;
  if (!Args(args, 1) || !Number(args, 0, 0, 3, &panel)) return;
  // The arguments are checked before this, so a malformed command takes neither a card nor ribbon.
  // The order within the line also means that no ribbon is used when no card can be had.
  if (!TakeCard() || !UseRibbon()) return;
  if (dye_[panel].empty()) Note("no image held for this panel");
  // The range check to 0..3 keeps the index valid and lets the number serve as the Panel: "IS 2"
  // prints cyan. The plane stays held afterwards, so a second IS prints the same image again.
  Print(static_cast<Panel>(panel), dye_[panel], false);
}

// The hologram areas go too, because IH 31 merges them with this plane and old areas would show up
// in the next hologram.
void PrinterEngine::ClearMono(const ArgList& args, const std::string&) {
  Args(args, 0);
  mono_.clear();
  hologramAreas_.clear();
}

// Only checks the header and stores nothing. A failed check does not end the method, so one header
// can report several anomalies.
void PrinterEngine::MonoHeader(const ArgList& args, const std::string&) {
  // "G 0 0 <format> 640 1024 <polarity>"; the stream reader takes the block that follows.
  long format = 0;
  long polarity = 0;
  if (!Args(args, 6)) return;
  if (args[0] != "0" || args[1] != "0" || args[3] != "640" || args[4] != "1024") {
    Anomaly(mnemonic_ + " expects the image size 0 0 ... 640 1024", 40);
  }
  // The range lets 11 through, so the two valid formats need the second test.
  if (Number(args, 2, 10, 12, &format) && format != 10 && format != 12) {
    Anomaly(mnemonic_ + " format must be 10 or 12", 40);
  }
  Number(args, 5, 0, 1, &polarity);
}

// The three kinds are accepted alike and print the same black plane; kind has no effect after the
// check.
void PrinterEngine::PrintBlack(const ArgList& args, const std::string&) {
  long kind = 0;
  if (!Args(args, 1) || !Number(args, 0, 10, 30, &kind)) return;
  if (kind != 10 && kind != 20 && kind != 30) {
    Anomaly("I expects 10, 20 or 30", 40);
    return;
  }
  if (!TakeCard() || !UseRibbon()) return;
  if (mono_.empty()) Note("no black image held");
  Print(Panel::Black, mono_, false);
}

void PrinterEngine::PrintHologram(const ArgList& args, const std::string&) {
  long kind = 0;
  if (!Args(args, 1) || !Number(args, 0, 30, 31, &kind)) return;
  if (!TakeCard() || !UseRibbon()) return;
  // Kind 30 passes no mask and sets the last argument instead; kind 31 builds a mask from the
  // areas and the black plane.
  if (kind == 30) {
    Print(Panel::Hologram, {}, true);
    return;
  }
  Plane mask = AreaMask(hologramAreas_);
  // The size test keeps the loop within mono_, which is empty when no image is held. A dot is laid
  // down if either the areas or the image set it.
  if (mono_.size() == kCardDots) {
    for (std::size_t i = 0; i < kCardDots; ++i) mask[i] |= mono_[i];
  }
  Print(Panel::Hologram, mask, false);
}

// Fills the fields in order and stops at the first bad one, so on false the area may be half set
// and the callers drop it. The corner may be negative, width and height may not.
bool PrinterEngine::ReadArea(const ArgList& args, Area* area) {
  if (!Args(args, 5)) return false;
  return Number(args, 0, -kHeadLimit, kHeadLimit, &area->x) && Number(args, 1, -kHeadLimit, kHeadLimit, &area->y) &&
         Number(args, 2, 0, kHeadLimit, &area->w) && Number(args, 3, 0, kHeadLimit, &area->h) &&
         Number(args, 4, 0, 1, &area->mode);
}

void PrinterEngine::HologramArea(const ArgList& args, const std::string&) {
  Area area{};
  if (!ReadArea(args, &area)) return;
  // Tested before the push, so 256 areas are kept and the next one is reported and dropped.
  if (hologramAreas_.size() >= kAreasLimit) {
    Anomaly("more than 256 hologram areas", 40);
    return;
  }
  hologramAreas_.push_back(area);
}

// Leaves a note only; the ribbon figures in state_ are not changed here.
void PrinterEngine::SkipPanel(const ArgList& args, const std::string&) {
  long count = 0;
  if (Args(args, 1) && Number(args, 0, 0, 99, &count)) {
    Note(count ? "ribbon moved on without printing" : "ribbon set back to the start of a panel set");
  }
}

// Both sources of the IV 31 mask are emptied, the areas and the varnish image.
void PrinterEngine::ClearVarnish(const ArgList& args, const std::string&) {
  Args(args, 0);
  varnishAreas_.clear();
  varnishImage_.clear();
}

void PrinterEngine::VarnishArea(const ArgList& args, const std::string&) {
  Area area{};
  if (!ReadArea(args, &area)) return;
  if (varnishAreas_.size() >= kAreasLimit) {
    Anomaly("more than 256 varnish areas", 40);
    return;
  }
  varnishAreas_.push_back(area);
}

// Works as PrintHologram does, but on the overlay panel and from the varnish areas and image, so
// the black plane plays no part.
void PrinterEngine::PrintVarnish(const ArgList& args, const std::string&) {
  long kind = 0;
  if (!Args(args, 1) || !Number(args, 0, 30, 31, &kind)) return;
  if (!TakeCard() || !UseRibbon()) return;
  if (kind == 30) {
    Print(Panel::Overlay, {}, true);
    return;
  }
  Plane mask = AreaMask(varnishAreas_);
  if (varnishImage_.size() == kCardDots) {
    for (std::size_t i = 0; i < kCardDots; ++i) mask[i] |= varnishImage_[i];
  }
  Print(Panel::Overlay, mask, false);
}

void PrinterEngine::Turn(const ArgList& args, const std::string&) {
  Args(args, 0);
  if (!TakeCard()) return;
  // Flips between 0 for the front and 1 for the back, so two turns bring the front up again.
  side_ ^= 1;
  Note(side_ ? "card turned to its back" : "card turned to its front");
}

void PrinterEngine::Eject(const ArgList& args, const std::string&) {
  Args(args, 0);
  // Looks at card_ directly instead of calling TakeCard, so an eject without a card leaves a note
  // and does not feed a new one.
  if (!card_) {
    Note("no card in the printer");
    return;
  }
  FinishCard(false, "card out");
}

void PrinterEngine::Insert(const ArgList& args, const std::string&) {
  Args(args, 0);
  TakeCard();
}

// Clears no planes, areas or tracks itself, unlike Reset.
void PrinterEngine::Cancel(const ArgList& args, const std::string&) {
  Args(args, 0);
  DropCard("card dropped");
  held_.clear();  // the job that met the error is cancelled
  EndStrictError();
}

void PrinterEngine::MagneticOpen(const ArgList& args, const std::string&) {
  Args(args, 0);
  tracks_ = {};
  trackSet_ = {};
}

// Works on rest rather than args, because splitting into words would lose the blanks inside the
// data.
void PrinterEngine::MagneticTrack(const ArgList&, const std::string& rest) {
  // "&B <track> <data>": the data is everything after the track's blank, byte for byte.
  if (rest.size() < 2 || rest[0] < '1' || rest[0] > '3' || rest[1] != ' ') {
    Anomaly("&B expects a track 1 to 3, a blank and the data", 40);
    return;
  }
  // From '1'..'3' to an index of 0..2. "&B 2 12 34" gives index 1 and the data "12 34".
  const int track = rest[0] - '1';
  const std::string data = rest.substr(2);
  // What fits follows from the format and the density the encoder was set to.
  const StripeFormat format = ParseStripeFormat(track, state_.writeFormat[track]);
  // The fit is judged by the settings in force now. MagneticEncode does not test again, so a later
  // &D or &CDEW leaves data already held unchecked.
  const std::size_t capacity = TrackCapacity(track, format, state_.density[track]);
  if (data.size() > capacity) {
    Anomaly("track " + std::to_string(track + 1) + " data of " + std::to_string(data.size()) +
                " characters does not fit (at most " + std::to_string(capacity) + " in " + DescribeFormat(format) +
                " at " + std::to_string(state_.density[track]) + " bpi)",
            0);
    // Returning here keeps whatever the track held before, since the new data is stored only
    // below.
    RaiseError(41);
    return;
  }
  tracks_[track] = data;
  // Kept apart from the data so that a track set to an empty string still counts as one to encode.
  trackSet_[track] = true;
}

void PrinterEngine::MagneticEncode(const ArgList& args, const std::string&) {
  Args(args, 0);
  // Comes before TakeCard, so a printer without an encoder raises the error without taking a card.
  if (!state_.encoderPresent) {
    RaiseError(44);
    return;
  }
  if (!TakeCard()) return;
  std::string written;
  for (int t = 0; t < 3; ++t) {
    if (!trackSet_[t]) continue;
    // Reports only tracks that already hold data on this card; writing over an empty one passes
    // without a report.
    if (card_->encoded && !card_->tracks[t].empty()) {
      card_->printedTwice.push_back("track " + std::to_string(t + 1));
      Anomaly("track " + std::to_string(t + 1) + " of card " + std::to_string(card_->number) + " written again", 0);
    }
    card_->tracks[t] = tracks_[t];
    const StripeFormat format = ParseStripeFormat(t, state_.writeFormat[t]);
    // Records the format and density in force at encoding, which may differ from those at the time
    // of &B.
    card_->encoding[t] = TrackEncoding{state_.writeFormat[t], format.bits, state_.density[t]};
    card_->encoded = true;
    written += (written.empty() ? "" : ", ") + std::to_string(t + 1);
  }
  // With nothing written, the card keeps the coercivity and position of an earlier encoding.
  if (!written.empty()) {
    card_->highCoercivity = state_.encoderCoercivity != 0;
    card_->reversed = state_.encoderPosition != 0;
  }
  Note(written.empty() ? "nothing to encode" : "encoded track(s) " + written);
  // The held tracks are used up, so a second &E* without a new &B notes "nothing to encode".
  tracks_ = {};
  trackSet_ = {};
}

void PrinterEngine::MagneticRead(const ArgList& args, const std::string&) {
  long track = 0;
  if (!Args(args, 1) || !Number(args, 0, 1, 3, &track)) return;
  if (!state_.encoderPresent) {
    RaiseError(44);
    return;
  }
  // The data comes from the configured readTracks, not from what MagneticEncode put on the card.
  // An empty track raises an error and sends no answer.
  const std::string& data = state_.readTracks[track - 1];
  if (data.empty()) {
    RaiseError(45);  // blank track
    return;
  }
  Answer(data);
}

void PrinterEngine::EncoderPosition(const ArgList& args, const std::string&) {
  long value = 0;
  if (Args(args, 1) && Number(args, 0, 0, 1, &value)) {
    state_.encoderPosition = value;
    // Handlers here that change a field of state_ set dirty_ as well; a new one has to do the
    // same.
    dirty_ = true;
  }
}

void PrinterEngine::EncoderCoercivity(const ArgList& args, const std::string&) {
  long value = 0;
  if (Args(args, 1) && Number(args, 0, 0, 1, &value)) {
    state_.encoderCoercivity = value;
    dirty_ = true;
  }
}

void PrinterEngine::EncoderDensity(const ArgList& args, const std::string&) {
  long track = 0;
  long density = 0;
  if (!Args(args, 2) || !Number(args, 0, 1, 3, &track) || !Number(args, 1, 75, 210, &density)) return;
  // The range check lets values between the two through, so both are compared exactly. The density
  // feeds the capacity check in MagneticTrack.
  if (density != 75 && density != 210) {
    Anomaly("&D density must be 75 or 210", 40);
    return;
  }
  state_.density[track - 1] = density;
  dirty_ = true;
}

void PrinterEngine::EncoderFormat(const ArgList& args, const std::string&) {
  long track = 0;
  if (!Args(args, 2) || !Number(args, 0, 1, 3, &track)) return;
  if (args[1].empty() || args[1].size() > 16) {
    Anomaly(mnemonic_ + " expects a format name", 40);
    return;
  }
  // An unknown name is reported but does not end the method, so it is stored all the same. &CDEW
  // sets the format for writing and &CDER the one for reading.
  if (!ParseStripeFormat(static_cast<int>(track - 1), args[1]).known) {
    Anomaly(mnemonic_ + " names no format of track " + std::to_string(track) + ": " + args[1], 40);
  }
  (mnemonic_ == "&CDEW" ? state_.writeFormat : state_.readFormat)[track - 1] = args[1];
  dirty_ = true;
}

void PrinterEngine::RibbonQuery(const ArgList& args, const std::string&) {
  Args(args, 0);
  // The blank after the number is part of the answer.
  Answer(std::to_string(state_.ribbonCode) + " ");
}

void PrinterEngine::RibbonLength(const ArgList& args, const std::string&) {
  Args(args, 0);
  Answer(std::to_string(state_.ribbonRemaining));
}

void PrinterEngine::Version(const ArgList& args, const std::string&) {
  Args(args, 0);
  Answer(state_.model);
}

void PrinterEngine::ReadValue(const ArgList& args, const std::string&) {
  long which = 0;
  if (!Args(args, 1) || !Number(args, 0, 0, 255, &which)) return;
  // The back offsets are numbered the other way round from the front ones: 1 is X and 2 is Y, but
  // 24 is Y and 25 is X.
  switch (which) {
    case 1: Answer(std::to_string(state_.offsetFrontX)); break;
    case 2: Answer(std::to_string(state_.offsetFrontY)); break;
    case 24: Answer(std::to_string(state_.offsetBackY)); break;
    case 25: Answer(std::to_string(state_.offsetBackX)); break;
    case 20: Answer(state_.encoderPresent ? "1" : "0"); break;
    case 15: Answer(state_.headResistance); break;
    default:
      Anomaly("!V " + std::to_string(which) + " is no value of this printer", 40);
      // An unknown number within 0..255 is still answered, with "0", while one outside that range
      // returns above without an answer.
      Answer("0");
      break;
  }
}

void PrinterEngine::Serial(const ArgList& args, const std::string&) {
  Args(args, 0);
  Answer(state_.serial);
}

void PrinterEngine::PanelCount(const ArgList& args, const std::string&) {
  Args(args, 0);
  // A count of 1234 is answered as "!1234 PANELS".
  std::string count(1, '!');  // built by appending: GCC 12 warns wrongly on "..." + to_string
  count += std::to_string(state_.panelsPrinted);
  count += " PANELS";
  Answer(count);
}

void PrinterEngine::SingleFeed(const ArgList& args, const std::string&) {
  // "1 1" asks for the setting and a single 0 or 1 changes it. Since two argument counts are
  // valid, the handler tests them itself instead of using Args.
  if (args.size() == 2 && args[0] == "1" && args[1] == "1") {
    Answer(state_.singleFeed ? "1" : "0");
    return;
  }
  if (args.size() == 1 && (args[0] == "0" || args[0] == "1")) {
    state_.singleFeed = args[0] == "1";
    dirty_ = true;
    Note(state_.singleFeed ? "single feed on" : "single feed off");
    return;
  }
  Anomaly("ATM expects 0, 1 or 1 1", 40);
}

void PrinterEngine::TestCard(const ArgList& args, const std::string&) {
  long which = 0;
  if (args.size() > 1 || (args.size() == 1 && !Number(args, 0, 0, 2, &which))) {
    if (args.size() > 1) Anomaly("A expects at most one argument", 40);
    return;
  }
  // One call to UseRibbon covers all four panels printed below. The test images are local, so the
  // planes held for the host stay as they are.
  if (!TakeCard() || !UseRibbon()) return;
  // Colour bars, and a black frame with one line per test card number.
  std::array<Plane, 3> bars;
  Plane frame(kCardDots, 0);
  // The background is 1, which is white for a dye, rather than 0, the value that counts as
  // unprinted.
  for (int p = 0; p < 3; ++p) bars[p].assign(kCardDots, 1);
  for (int y = 0; y < kCardHeight; ++y) {
    for (int x = 0; x < kCardWidth; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * kCardWidth + x;
      // The integer division gives 0, 1 or 2 across the width, so the left third is yellow, the
      // middle magenta and the right cyan.
      bars[x * 3 / kCardWidth][i] = 31;
      const bool edge = x < 16 || x >= kCardWidth - 16 || y < 16 || y >= kCardHeight - 16;
      // The bar grows by 12 rows per number: "A 2" fills rows 300 to 323, and 0 draws none.
      const bool line = which > 0 && y >= 300 && y < 300 + 12 * which;
      frame[i] = edge || line ? 1 : 0;
    }
  }
  for (int p = 0; p < 3; ++p) Print(static_cast<Panel>(p), bars[p], false);
  Print(Panel::Black, frame, false);
  // The test card is finished here, so it needs no MO after it.
  FinishCard(false, "test card " + std::to_string(which) + " out");
}

void PrinterEngine::Slave(const ArgList& args, const std::string&) {
  Args(args, 0);
  Note("slave mode");
}

// Each of the four mnemonics sets one field, which can be read back: +O as !V 1, +OY as !V 2, +OB
// as !V 25 and +OYB as !V 24.
void PrinterEngine::Offset(const ArgList& args, const std::string&) {
  long value = 0;
  if (!Args(args, 1) || !Number(args, 0, 0, kHeadLimit, &value)) return;
  if (mnemonic_ == "+O") state_.offsetFrontX = value;
  if (mnemonic_ == "+OY") state_.offsetFrontY = value;
  if (mnemonic_ == "+OB") state_.offsetBackX = value;
  if (mnemonic_ == "+OYB") state_.offsetBackY = value;
  dirty_ = true;
}

void PrinterEngine::Reset(const ArgList& args, const std::string&) {
  // A surplus argument is reported, but the reset goes ahead.
  if (!args.empty()) Anomaly("reset takes no argument", 40);
  DropCard("card dropped by the reset");
  // From here on everything the host has sent for printing and encoding is dropped. The settings
  // in state_ and the head values in head_ are not cleared here, so offsets and encoder settings
  // outlast a reset.
  for (Plane& plane : dye_) plane.clear();
  mono_.clear();
  hologramAreas_.clear();
  varnishImage_.clear();
  varnishAreas_.clear();
  tracks_ = {};
  trackSet_ = {};
  pendingData_.clear();
  // -1 stands for none, as opposed to the action number that Clean stores here.
  pendingNak_ = -1;
  cleaningStep_ = 0;
  held_.clear();  // the job that met the error is gone
  Note("printer reset");
  EndStrictError();
}

void PrinterEngine::CheckStatus(const ArgList& args, const std::string&) {
  Args(args, 0);  // the status request that follows tells the state
}

// With a number it runs that cycle at once; without one, each call moves one step through the
// configured sequence.
void PrinterEngine::Clean(const ArgList& args, const std::string&) {
  if (!args.empty()) {
    long cycle = 0;
    if (Args(args, 1) && Number(args, 0, 0, 99, &cycle)) {
      // A numbered cycle also abandons a half-finished sequence, so the next plain CLEAN starts at
      // its first step.
      cleaningStep_ = 0;
      Note("cleaning cycle " + std::to_string(cycle) + " run");
    }
    return;
  }
  const std::vector<unsigned>& steps = state_.cleaningSequence;
  // With two steps, the first two calls ask for one action each, and the third notes the end and
  // starts over. An empty sequence is done on the first call.
  if (cleaningStep_ < steps.size()) {
    pendingNak_ = steps[cleaningStep_++];
    Note("cleaning asks for action " + std::to_string(pendingNak_));
    return;
  }
  cleaningStep_ = 0;
  Note("cleaning done");
}

}  // namespace vprinter
