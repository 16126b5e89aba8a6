/*
 * Runs one line of control text against a VirtualPrinter and returns the reply as text. RunControl
 * cuts the line into a verb and its words, answers the simple verbs itself and hands the others to
 * RunFault, RunSetting or RunReport. Success is the default: ok is set to true at the start, and
 * only Refuse turns it to false, with the reason as the reply. Faults take a further step, in
 * which ParseFault fills a FaultTrigger that RunFault then raises at once or arms for later.
 */
#include "virtual_printer/control.h"

#include "text_util.h"

namespace vprinter {
namespace {

// Returns the reason so that a caller can refuse in a single return statement. ok must not be
// null.
std::string Refuse(bool* ok, const std::string& why) {
  *ok = false;
  return why;
}

// Leaves value untouched for any other word. RunFault relies on the false result to go on and read
// the words as a trigger instead.
bool OnOff(const std::string& word, bool* value) {
  if (word == "on") {
    *value = true;
  } else if (word == "off") {
    *value = false;
  } else {
    return false;
  }
  return true;
}

// Gives one line such as "card 3 finished; front: yellow black; track1=...". Unused sides and
// empty tracks are left out.
std::string CardSummary(const PrintedCard& card) {
  std::string text = "card " + std::to_string(card.number) + (card.rejected ? " rejected" : " finished");
  static const char* const sides[2] = {"front", "back"};
  for (int s = 0; s < 2; ++s) {
    if (!card.sides[s].Used()) continue;
    text += std::string("; ") + sides[s] + ":";
    for (int p = 0; p < kPanelCount; ++p) {
      if (card.sides[s].Printed(static_cast<Panel>(p))) text += std::string(" ") + PanelName(static_cast<Panel>(p));
    }
  }
  if (card.encoded) {
    for (int t = 0; t < 3; ++t) {
      if (!card.tracks[t].empty()) text += "; track" + std::to_string(t + 1) + "=" + Printable(card.tracks[t]);
    }
  }
  return text;
}

constexpr const char* kFaultUsage =
    "usage: error CODE [after CARDS | at MNEMONIC [N] | in-image N after BYTES] [clears-after MS], CODE 1..99; "
    "unplug|stall [on|off | at MNEMONIC [N] | in-image N after BYTES]; garble at MNEMONIC [N] | in-image N after BYTES";

// The words after "error" or "unplug": where the fault strikes and how it ends.
bool ParseFault(bool unplug, bool garble, const std::vector<std::string>& words, FaultTrigger* trigger, long* cards,
                std::string* why) {
  *why = kFaultUsage;
  // RunFault passes true here for stall as well, because both verbs share one syntax, and puts the
  // real value back after the parse.
  trigger->unplug = unplug;
  trigger->garble = garble;
  std::size_t i = 0;
  long number = 0;
  // Faults of the line take no CODE, and they refuse "after CARDS" and "clears-after MS".
  const bool line = unplug || garble;
  if (!line) {
    if (words.empty() || !ParseNumber(words[0], &number) || number < 1 || number > 99) return false;
    trigger->code = static_cast<int>(number);
    i = 1;
  }
  // Checks the bound before the word is read, so a line that ends early is refused rather than
  // read past its end.
  auto numberAt = [&](std::size_t at, long low, long* value) {
    return at < words.size() && ParseNumber(words[at], value) && *value >= low;
  };
  while (i < words.size()) {
    const std::string& word = words[i];
    if (word == "after" && !line && numberAt(i + 1, 0, cards)) {
      i += 2;
    } else if (word == "at" && i + 1 < words.size()) {
      trigger->mnemonic = words[i + 1];
      i += 2;
      // The count is optional. In "at IS 2" the 2 is the occurrence; in "at IS clears-after 500"
      // the next word is no number, so occurrence keeps its default and the loop reads that word
      // as a new clause.
      if (numberAt(i, 1, &number)) {
        trigger->occurrence = number;
        ++i;
      }
    } else if (word == "in-image" && numberAt(i + 1, 1, &trigger->image) && i + 2 < words.size() &&
               words[i + 2] == "after" && numberAt(i + 3, 0, &trigger->afterBytes)) {
      // Four words make up this clause, as in "in-image 2 after 1000": image 2, once 1000 bytes
      // are in.
      i += 4;
    } else if (word == "clears-after" && !line && numberAt(i + 1, 0, &trigger->clearsAfterMs)) {
      i += 2;
    } else {
      // One word that fits no clause refuses the whole line. The trigger may be half filled by
      // then, so the caller must drop it.
      return false;
    }
  }
  // One place to strike: after cards, at a command or inside an image.
  const int places = (*cards >= 0) + !trigger->mnemonic.empty() + (trigger->image > 0);
  // "error 10 after 3 at IS" counts two places and is refused. A negative cards means it was not
  // given, so "after 0" still counts as a place. A fault after cards cannot clear itself either,
  // since RaiseErrorAfterCards takes only a code and a count.
  if (places > 1 || (*cards >= 0 && trigger->clearsAfterMs >= 0)) return false;
  return true;
}

bool IsFaultVerb(const std::string& verb) {
  return verb == "error" || verb == "unplug" || verb == "garble" || verb == "stall";
}

// error, unplug, garble and stall: a fault now, after some cards, or armed for a command or an image.
std::string RunFault(VirtualPrinter& printer, const std::string& verb, const std::vector<std::string>& words,
                     bool* ok) {
  bool flag = false;
  const bool unplug = verb == "unplug";
  // Only a lone on or off switches the port directly; "unplug at IS" falls through to the parser.
  if (unplug && words.size() == 1 && OnOff(words[0], &flag)) {
    printer.SetUnplugged(flag);
    return flag ? "the port is gone" : "the port is back; the printer starts afresh";
  }
  if (verb == "stall" && words.size() == 1 && OnOff(words[0], &flag)) {
    printer.SetStalled(flag);
    return flag ? "the port takes nothing" : "the port takes data again";
  }
  FaultTrigger trigger;
  long cards = -1;
  std::string why;
  if (!ParseFault(unplug || verb == "stall", verb == "garble", words, &trigger, &cards, &why)) return Refuse(ok, why);
  trigger.unplug = unplug;
  trigger.stall = verb == "stall";
  // A bare garble or stall names no place to strike and is refused, with the usage text that
  // ParseFault left in why. A bare unplug is valid and acts at once further down.
  if ((trigger.garble || trigger.stall) && trigger.mnemonic.empty() && trigger.image == 0) return Refuse(ok, why);
  if (cards >= 0) {
    printer.RaiseErrorAfterCards(trigger.code, cards);
    return "error " + std::to_string(trigger.code) + " after " + std::to_string(cards) + " cards";
  }
  if (trigger.image > 0 || !trigger.mnemonic.empty()) {
    printer.Arm(trigger);
    return "armed: " + TriggerText(trigger);
  }
  if (unplug) {
    printer.SetUnplugged(true);
    return "the port is gone";
  }
  // Reached only by error with neither a card count nor a trigger place: the fault starts now and,
  // if clears-after was given, carries its time along.
  printer.RaiseError(trigger.code, trigger.clearsAfterMs);
  return "error " + std::to_string(trigger.code) + " stands" +
         (trigger.clearsAfterMs >= 0 ? " for " + std::to_string(trigger.clearsAfterMs) + " ms" : "");
}

// The switches and numbers of the printer's behaviour, and its state fields.
std::string RunSetting(VirtualPrinter& printer, const std::string& verb, const std::string& rest,
                       const std::vector<std::string>& words, bool* ok) {
  bool flag = false;
  long number = 0;
  if (verb == "status-bits" || verb == "garble-every" || verb == "answer-delay") {
    if (words.size() != 1) return Refuse(ok, "usage: " + verb + " NUMBER (0: off)");
    std::string error;
    // The verb and the state field differ in name here; for the other two they are the same.
    const std::string key = verb == "answer-delay" ? "answer-delay-ms" : verb;
    // The value is not parsed here, so a bad number is refused with the text SetField supplies.
    if (!printer.SetField(key, words[0], &error)) return Refuse(ok, error);
    return verb + " " + words[0];
  }
  if (verb == "silent" || verb == "garbled" || verb == "status-unreadable" || verb == "strict") {
    if (words.size() != 1 || !OnOff(words[0], &flag)) return Refuse(ok, "usage: " + verb + " on|off");
    if (verb == "silent") printer.SetSilent(flag);
    if (verb == "garbled") printer.SetGarbled(flag);
    if (verb == "status-unreadable") printer.SetStatusUnreadable(flag);
    if (verb == "strict") printer.SetStrict(flag);
    return verb + " " + words[0];
  }
  if (verb == "short-writes") {
    if (words.size() != 1 || !ParseNumber(words[0], &number) || number < 0) {
      return Refuse(ok, "usage: short-writes BYTES (0: off)");
    }
    printer.SetShortWrites(static_cast<std::size_t>(number));
    return "short-writes " + words[0];
  }
  if (verb == "set") {
    // Only the first blank separates, so the value may hold blanks itself: "set KEY a b" stores "a
    // b". This is why rest is passed along beside words.
    const std::size_t space = rest.find(' ');
    if (space == std::string::npos) return Refuse(ok, "usage: set KEY VALUE");
    std::string error;
    if (!printer.SetField(rest.substr(0, space), rest.substr(space + 1), &error)) return Refuse(ok, error);
    return rest.substr(0, space) + "=" + rest.substr(space + 1);
  }
  if (verb == "get") {
    std::string value;
    if (words.size() != 1 || !printer.GetField(words[0], &value)) return Refuse(ok, "unknown state field \"" + rest + "\"");
    return value;
  }
  // Reached only by a verb that kSettingVerbs lists but no branch handles; it would give an empty
  // reply with ok still true.
  return {};
}

// What the printer has done: its state, its cards, its transcript and its anomalies.
std::string RunReport(VirtualPrinter& printer, const std::string& verb, const std::vector<std::string>& words,
                      bool* ok) {
  if (verb == "state") return printer.StateTextAll();
  if (verb == "cards") return std::to_string(printer.CardsOut());
  if (verb == "card") {
    const auto card = printer.LastCard();
    return card ? CardSummary(*card) : Refuse(ok, "no card printed yet");
  }
  if (verb == "transcript" || verb == "anomalies") {
    long count = 50;
    if (!words.empty() && (!ParseNumber(words[0], &count) || count < 1)) return Refuse(ok, "usage: " + verb + " [LINES]");
    const std::vector<std::string> lines = verb == "transcript" ? printer.Transcript() : printer.Anomalies();
    std::string text;
    // Keeps the newest lines: with 120 lines and a count of 50 it starts at 70. The comparison
    // comes first because the unsigned subtraction would wrap for a shorter list.
    const std::size_t from = lines.size() > static_cast<std::size_t>(count) ? lines.size() - count : 0;
    for (std::size_t i = from; i < lines.size(); ++i) text += lines[i] + "\n";
    return text;
  }
  return {};
}

}  // namespace

std::string RunControl(VirtualPrinter& printer, const std::string& line, bool* ok) {
  *ok = true;
  const std::size_t blank = line.find(' ');
  const std::string verb = line.substr(0, blank);
  // Without a blank, blank + 1 would wrap to 0 and repeat the verb as its own argument, hence the
  // separate case.
  const std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
  const std::vector<std::string> words = rest.empty() ? std::vector<std::string>{} : SplitBlanks(rest);

  if (verb == "ping") return "pong";
  if (verb == "button") {
    printer.PressButton();
    return "button pressed";
  }
  if (IsFaultVerb(verb)) return RunFault(printer, verb, words, ok);
  if (verb == "armed") {
    std::string text;
    // Lists the armed triggers first, then the error codes still waiting. The reply is empty when
    // there are neither.
    for (const FaultTrigger& t : printer.Armed()) text += TriggerText(t) + "\n";
    for (const int code : printer.ErrorsBehind()) text += "error " + std::to_string(code) + " waits\n";
    return text;
  }
  if (verb == "disarm") {
    printer.Disarm();
    return "nothing armed";
  }
  // A new setting or report verb needs an entry in its table as well as a branch in RunSetting or
  // RunReport; with the branch alone it ends up as an unknown command.
  static const char* const kSettingVerbs[] = {"status-bits", "garble-every", "answer-delay", "silent", "garbled",
                                             "status-unreadable", "strict", "short-writes", "set", "get"};
  for (const char* v : kSettingVerbs)
    if (verb == v) return RunSetting(printer, verb, rest, words, ok);
  static const char* const kReportVerbs[] = {"state", "cards", "card", "transcript", "anomalies"};
  for (const char* v : kReportVerbs)
    if (verb == v) return RunReport(printer, verb, words, ok);
  if (verb == "help") {
    return "ping | button | error CODE [after CARDS | at MNEMONIC [N] | in-image N after BYTES] [clears-after MS] | "
           "unplug|stall [on|off | at MNEMONIC [N] | in-image N after BYTES] | garble at MNEMONIC [N] | armed | disarm | "
           "silent|garbled|status-unreadable|strict on|off | short-writes BYTES | status-bits BITS | "
           "garble-every N | answer-delay MS | set KEY VALUE | get KEY | state | cards | card | transcript [N] | "
           "anomalies [N]";
  }
  return Refuse(ok, "unknown control command \"" + verb + "\" (try help)");
}

}  // namespace vprinter
