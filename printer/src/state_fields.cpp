/*
 * Gives each listed value of PrinterState and Faults a text key, so that both can be read,
 * changed, dumped and loaded as "key=value" lines. The table built in Fields() pairs every key
 * with a reader and a checking writer, and the public functions walk or search that table. Text
 * comes in through ParseStateText, which splits it into lines and hands each pair to
 * SetStateField, where the writer runs on copies that are kept only if it has no complaint.
 * StateText goes the other way through the readers. One more entry in the table is enough for a
 * new value to appear in all of these.
 */
#include <functional>
#include <sstream>

#include "text_util.h"
#include "virtual_printer/state.h"

namespace vprinter {
namespace {

// Both functions take the state and the faults, so one table can serve values of either struct; an
// entry leaves the one it does not need unnamed. key is a bare pointer and must point to text that
// outlives the table, as a string literal does.
struct Field {
  const char* key;
  std::function<std::string(const PrinterState&, const Faults&)> get;
  // Returns an empty text on success, else why the value is refused.
  std::function<std::string(PrinterState&, Faults&, const std::string&)> set;
};

// Both limits are themselves allowed. The field is written only after the parse and the range
// check have passed, so a refused text leaves the old number in place. With the limits 0 and
// 65535, "65535" is stored, while "65536" and "12a" both get the message that names the range.
std::string SetLong(long* field, const std::string& value, long low, long high) {
  long number = 0;
  if (!ParseNumber(value, &number) || number < low || number > high) {
    return "expects a number from " + std::to_string(low) + " to " + std::to_string(high);
  }
  *field = number;
  return {};
}

// Parses into a local long because SetLong writes through a long pointer, whatever T is. The lower
// limit 0 keeps a negative number from wrapping round in the cast, and high must be a value that T
// can hold, since the cast itself checks nothing.
template <typename T>
std::string SetUnsigned(T* field, const std::string& value, long high) {
  long number = 0;
  std::string why = SetLong(&number, value, 0, high);
  if (why.empty()) *field = static_cast<T>(number);
  return why;
}

// The words are compared exactly, so "On" or an empty text is refused and the field keeps its
// value. The words that Bool writes, "on" and "off", are among those accepted here, which lets a
// dumped value be loaded again.
std::string SetBool(bool* field, const std::string& value) {
  if (value == "1" || value == "on" || value == "yes" || value == "true") {
    *field = true;
  } else if (value == "0" || value == "off" || value == "no" || value == "false") {
    *field = false;
  } else {
    return "expects on or off";
  }
  return {};
}

// The limit counts bytes, not letters: a letter that takes two bytes in UTF-8 uses up two of them.
// An empty text is accepted.
std::string SetText(std::string* field, const std::string& value, std::size_t limit) {
  if (value.size() > limit) return "is longer than " + std::to_string(limit) + " characters";
  // A line feed inside a value would split its line in the output of StateText, and ParseStateText
  // would then meet a broken second line. The loop variable is unsigned so that bytes from 0x80 up
  // do not turn negative and count as control characters.
  for (unsigned char c : value) {
    if (c < 0x20 || c == 0x7F) return "may not hold control characters";
  }
  *field = value;
  return {};
}

std::string Bool(bool value) { return value ? "on" : "off"; }

// Collects the steps in a local list and assigns it at the end, so a mistake in the last item does
// not leave half a sequence in the field. An empty value is valid and clears the sequence.
std::string SetSequence(std::vector<unsigned>* field, const std::string& value) {
  std::vector<unsigned> steps;
  if (!value.empty()) {
    std::string item;
    std::istringstream in(value);
    while (std::getline(in, item, ',')) {
      long bits = 0;
      // Five bits make 1 + 2 + 4 + 8 + 16 = 31 the largest set, and the empty set 0 is refused. In
      // "1,,2" the middle item is empty, which ParseNumber rejects, so the whole value is refused.
      if (!ParseNumber(item, &bits) || bits < 1 || bits > 31) return "expects bit sets 1..31 separated by commas";
      steps.push_back(static_cast<unsigned>(bits));
    }
  }
  if (steps.size() > 16) return "holds at most 16 steps";
  *field = steps;
  return {};
}

// The inverse of SetSequence: the steps 1 and 31 become "1,31", and no steps become an empty text,
// which SetSequence reads back as an empty list.
std::string Sequence(const std::vector<unsigned>& steps) {
  std::string text;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (i) text += ',';
    text += std::to_string(steps[i]);
  }
  return text;
}

// Texts of the printer are single-line and bounded like its own memory.
constexpr std::size_t kTextLimit = 255;
constexpr std::size_t kTrackLimit = 128;
// The largest number with nine digits, which is also as far as ParseNumber reads. Raising it alone
// would change nothing, because a longer text is refused before the range is looked at.
constexpr long kMaxCount = 999999999;

// The table is built on the first call and shared by all later ones. The order of the push_back
// calls is the order in which StateKeys and StateText give the fields, so moving an entry changes
// the dumped text.
const std::vector<Field>& Fields() {
  static const std::vector<Field> fields = [] {
    std::vector<Field> f;
    // In the reader auto& binds to a const PrinterState, in the writer to a changeable one, as the
    // function types in Field demand. The reader's result is a string of its own, so no reference
    // into the state gets out.
    f.push_back({"ribbon-code", [](auto& s, auto&) { return std::to_string(s.ribbonCode); },
                 [](auto& s, auto&, auto& v) { return SetUnsigned(&s.ribbonCode, v, 65535); }});
    f.push_back({"ribbon-remaining", [](auto& s, auto&) { return std::to_string(s.ribbonRemaining); },
                 [](auto& s, auto&, auto& v) { return SetLong(&s.ribbonRemaining, v, 0, kMaxCount); }});
    f.push_back({"model", [](auto& s, auto&) { return s.model; },
                 [](auto& s, auto&, auto& v) { return SetText(&s.model, v, kTextLimit); }});
    f.push_back({"encoder", [](auto& s, auto&) { return Bool(s.encoderPresent); },
                 [](auto& s, auto&, auto& v) { return SetBool(&s.encoderPresent, v); }});
    // SetLong is used for its free lower limit: "-1" is accepted here, "-2" is not. SetUnsigned
    // could not let a negative number through.
    f.push_back({"hopper", [](auto& s, auto&) { return std::to_string(s.hopperCards); },
                 [](auto& s, auto&, auto& v) { return SetLong(&s.hopperCards, v, -1, kMaxCount); }});
    f.push_back({"offset-front-x", [](auto& s, auto&) { return std::to_string(s.offsetFrontX); },
                 [](auto& s, auto&, auto& v) { return SetLong(&s.offsetFrontX, v, 0, 65535); }});
    f.push_back({"offset-front-y", [](auto& s, auto&) { return std::to_string(s.offsetFrontY); },
                 [](auto& s, auto&, auto& v) { return SetLong(&s.offsetFrontY, v, 0, 65535); }});
    f.push_back({"offset-back-x", [](auto& s, auto&) { return std::to_string(s.offsetBackX); },
                 [](auto& s, auto&, auto& v) { return SetLong(&s.offsetBackX, v, 0, 65535); }});
    f.push_back({"offset-back-y", [](auto& s, auto&) { return std::to_string(s.offsetBackY); },
                 [](auto& s, auto&, auto& v) { return SetLong(&s.offsetBackY, v, 0, 65535); }});
    f.push_back({"single-feed", [](auto& s, auto&) { return Bool(s.singleFeed); },
                 [](auto& s, auto&, auto& v) { return SetBool(&s.singleFeed, v); }});
    f.push_back({"serial", [](auto& s, auto&) { return s.serial; },
                 [](auto& s, auto&, auto& v) { return SetText(&s.serial, v, kTextLimit); }});
    f.push_back({"head-resistance", [](auto& s, auto&) { return s.headResistance; },
                 [](auto& s, auto&, auto& v) { return SetText(&s.headResistance, v, kTextLimit); }});
    f.push_back({"firmware-version", [](auto& s, auto&) { return s.firmwareVersion; },
                 [](auto& s, auto&, auto& v) { return SetText(&s.firmwareVersion, v, kTextLimit); }});
    for (int t = 0; t < 3; ++t) {
      static const char* const keys[] = {"read-track1", "read-track2", "read-track3"};
      // t is captured by value because the lambdas are called long after the loop has ended; a
      // reference to it would dangle.
      f.push_back({keys[t], [t](auto& s, auto&) { return s.readTracks[t]; },
                   [t](auto& s, auto&, auto& v) { return SetText(&s.readTracks[t], v, kTrackLimit); }});
    }
    f.push_back({"cleaning", [](auto& s, auto&) { return Sequence(s.cleaningSequence); },
                 [](auto& s, auto&, auto& v) { return SetSequence(&s.cleaningSequence, v); }});
    f.push_back({"strict", [](auto& s, auto&) { return Bool(s.strict); },
                 [](auto& s, auto&, auto& v) { return SetBool(&s.strict, v); }});
    f.push_back({"panels-printed", [](auto& s, auto&) { return std::to_string(s.panelsPrinted); },
                 [](auto& s, auto&, auto& v) { return SetUnsigned(&s.panelsPrinted, v, kMaxCount); }});
    f.push_back({"next-card", [](auto& s, auto&) { return std::to_string(s.nextCard); },
                 [](auto& s, auto&, auto& v) { return SetUnsigned(&s.nextCard, v, 9999); }});
    f.push_back({"card-in-printer", [](auto& s, auto&) { return std::to_string(s.cardInPrinter); },
                 [](auto& s, auto&, auto& v) { return SetUnsigned(&s.cardInPrinter, v, 9999); }});
    f.push_back({"card-in-printer-job", [](auto& s, auto&) { return std::to_string(s.cardInPrinterJob); },
                 [](auto& s, auto&, auto& v) { return SetUnsigned(&s.cardInPrinterJob, v, kMaxCount); }});
    f.push_back({"panel-time-ms", [](auto& s, auto&) { return std::to_string(s.panelTimeMs); },
                 [](auto& s, auto&, auto& v) { return SetUnsigned(&s.panelTimeMs, v, 60000); }});
    f.push_back({"panel-pictures", [](auto& s, auto&) { return Bool(s.panelPictures); },
                 [](auto& s, auto&, auto& v) { return SetBool(&s.panelPictures, v); }});
    // The choice is kept as a number, so "0" and "1" pass but the words that SetBool knows, such
    // as "on", are refused.
    f.push_back({"encoder-position", [](auto& s, auto&) { return std::to_string(s.encoderPosition); },
                 [](auto& s, auto&, auto& v) { return SetLong(&s.encoderPosition, v, 0, 1); }});
    f.push_back({"encoder-coercivity", [](auto& s, auto&) { return std::to_string(s.encoderCoercivity); },
                 [](auto& s, auto&, auto& v) { return SetLong(&s.encoderCoercivity, v, 0, 1); }});
    for (int t = 0; t < 3; ++t) {
      static const char* const d[] = {"density1", "density2", "density3"};
      static const char* const w[] = {"write-format1", "write-format2", "write-format3"};
      static const char* const r[] = {"read-format1", "read-format2", "read-format3"};
      f.push_back({d[t], [t](auto& s, auto&) { return std::to_string(s.density[t]); },
                   [t](auto& s, auto&, auto& v) {
                     // SetLong alone would let every number between its limits through, such as
                     // 100, so the two permitted texts are compared first. The message is wrapped
                     // in std::string because both returns of the lambda must have the same type.
                     if (v != "75" && v != "210") return std::string("expects 75 or 210");
                     return SetLong(&s.density[t], v, 75, 210);
                   }});
      // Just the length and the characters are checked here. A name that ParseStripeFormat does
      // not know is stored as well.
      f.push_back({w[t], [t](auto& s, auto&) { return s.writeFormat[t]; },
                   [t](auto& s, auto&, auto& v) { return SetText(&s.writeFormat[t], v, 16); }});
      f.push_back({r[t], [t](auto& s, auto&) { return s.readFormat[t]; },
                   [t](auto& s, auto&, auto& v) { return SetText(&s.readFormat[t], v, 16); }});
    }
    f.push_back({"firmware-downloads", [](auto& s, auto&) { return std::to_string(s.firmwareDownloads); },
                 [](auto& s, auto&, auto& v) { return SetUnsigned(&s.firmwareDownloads, v, kMaxCount); }});
    f.push_back({"firmware-size", [](auto& s, auto&) { return std::to_string(s.lastFirmwareSize); },
                 [](auto& s, auto&, auto& v) { return SetUnsigned(&s.lastFirmwareSize, v, kMaxCount); }});
    // Faults.
    f.push_back({"error", [](auto&, auto& x) { return std::to_string(x.error); },
                 [](auto&, auto& x, auto& v) { return SetUnsigned(&x.error, v, 99); }});
    f.push_back({"pending-error", [](auto&, auto& x) { return std::to_string(x.pendingError); },
                 [](auto&, auto& x, auto& v) { return SetUnsigned(&x.pendingError, v, 99); }});
    f.push_back({"pending-after-cards", [](auto&, auto& x) { return std::to_string(x.pendingAfterCards); },
                 [](auto&, auto& x, auto& v) { return SetLong(&x.pendingAfterCards, v, 0, kMaxCount); }});
    f.push_back({"silent", [](auto&, auto& x) { return Bool(x.silent); },
                 [](auto&, auto& x, auto& v) { return SetBool(&x.silent, v); }});
    f.push_back({"garbled", [](auto&, auto& x) { return Bool(x.garbled); },
                 [](auto&, auto& x, auto& v) { return SetBool(&x.garbled, v); }});
    f.push_back({"status-unreadable", [](auto&, auto& x) { return Bool(x.statusUnreadable); },
                 [](auto&, auto& x, auto& v) { return SetBool(&x.statusUnreadable, v); }});
    f.push_back({"short-writes", [](auto&, auto& x) { return std::to_string(x.shortWrites); },
                 [](auto&, auto& x, auto& v) { return SetUnsigned(&x.shortWrites, v, kMaxCount); }});
    // The limit 255 keeps the value within eight bits.
    f.push_back({"status-bits", [](auto&, auto& x) { return std::to_string(x.statusBits); },
                 [](auto&, auto& x, auto& v) { return SetUnsigned(&x.statusBits, v, 255); }});
    f.push_back({"garble-every", [](auto&, auto& x) { return std::to_string(x.garbleEvery); },
                 [](auto&, auto& x, auto& v) { return SetUnsigned(&x.garbleEvery, v, kMaxCount); }});
    f.push_back({"answer-delay-ms", [](auto&, auto& x) { return std::to_string(x.answerDelayMs); },
                 [](auto&, auto& x, auto& v) { return SetUnsigned(&x.answerDelayMs, v, 3600000); }});
    f.push_back({"unplugged", [](auto&, auto& x) { return Bool(x.unplugged); },
                 [](auto&, auto& x, auto& v) { return SetBool(&x.unplugged, v); }});
    return f;
  }();
  return fields;
}

// Compares the text of the keys, exactly and with case. The pointer stays valid for later use
// because the table is not changed once it is built; an unknown key gives nullptr, which the
// callers must test.
const Field* Find(const std::string& key) {
  for (const Field& field : Fields()) {
    if (key == field.key) return &field;
  }
  return nullptr;
}

}  // namespace

std::vector<std::string> StateKeys() {
  std::vector<std::string> keys;
  for (const Field& field : Fields()) keys.emplace_back(field.key);
  return keys;
}

// Writes one line per field, each ended by a line feed, in a form that ParseStateText reads.
// Values are not escaped, which works because SetText keeps line breaks out of them.
std::string StateText(const PrinterState& state, const Faults& faults) {
  std::string text;
  for (const Field& field : Fields()) text += std::string(field.key) + "=" + field.get(state, faults) + "\n";
  return text;
}

// For an unknown key the result is false and *value is left as it was.
bool GetStateField(const PrinterState& state, const Faults& faults, const std::string& key, std::string* value) {
  const Field* field = Find(key);
  if (!field) return false;
  *value = field->get(state, faults);
  return true;
}

// state and faults must not be null, while error may be. It is written only on failure, so a
// caller cannot take an old text in it as a sign that this call failed.
bool SetStateField(PrinterState* state, Faults* faults, const std::string& key, const std::string& value,
                   std::string* error) {
  const Field* field = Find(key);
  if (!field) {
    if (error) *error = "unknown state field \"" + key + "\"";
    return false;
  }
  // The writer works on copies of both structs, since it is not known here which of them the key
  // belongs to. A refusal then leaves the caller's objects untouched even if a writer had already
  // changed something.
  PrinterState newState = *state;
  Faults newFaults = *faults;
  const std::string why = field->set(newState, newFaults, value);
  if (!why.empty()) {
    // The key goes in front of the writer's reason: setting "error" to "100" gives "error expects
    // a number from 0 to 99".
    if (error) *error = key + " " + why;
    return false;
  }
  *state = newState;
  *faults = newFaults;
  return true;
}

// A bad line does not stop the reading: its reason is collected and the following lines are still
// applied. A result of false therefore means that some lines were refused, not that the state is
// unchanged. If a key comes twice, the later accepted value stands.
bool ParseStateText(const std::string& text, PrinterState* state, Faults* faults, std::string* error) {
  std::istringstream in(text);
  std::string line;
  std::string problems;
  while (std::getline(in, line)) {
    // getline cuts at the line feed only, so text with CR LF line ends would otherwise carry a CR
    // into the value, where SetBool, ParseNumber and SetText would refuse it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // The first '=' separates key and value, so "model=a=b" sets the model to "a=b". Blanks are
    // not trimmed: "error = 5" looks for a key with a blank at its end and fails.
    const std::size_t equals = line.find('=');
    std::string why;
    if (equals == std::string::npos) {
      why = "line without '=': " + line;
    } else if (!SetStateField(state, faults, line.substr(0, equals), line.substr(equals + 1), &why)) {
      // why says what was wrong
    } else {
      continue;
    }
    problems += (problems.empty() ? "" : "; ") + why;
  }
  // Unlike in SetStateField, error is written on success too and is then empty.
  if (error) *error = problems;
  return problems.empty();
}

}  // namespace vprinter
