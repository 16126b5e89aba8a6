#include "virtual_printer/control.h"

#include "text_util.h"

namespace vprinter {
namespace {

std::string Refuse(bool* ok, const std::string& why) {
  *ok = false;
  return why;
}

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

}  // namespace

std::string RunControl(VirtualPrinter& printer, const std::string& line, bool* ok) {
  *ok = true;
  const std::size_t blank = line.find(' ');
  const std::string verb = line.substr(0, blank);
  const std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
  const std::vector<std::string> words = rest.empty() ? std::vector<std::string>{} : SplitBlanks(rest);
  bool flag = false;
  long number = 0;

  if (verb == "ping") return "pong";
  if (verb == "button") {
    printer.PressButton();
    return "button pressed";
  }
  if (verb == "error") {
    // error CODE | error CODE after N
    if ((words.size() != 1 && words.size() != 3) || !ParseNumber(words[0], &number) || number < 1 || number > 99) {
      return Refuse(ok, "usage: error CODE [after CARDS], CODE 1..99");
    }
    if (words.size() == 1) {
      printer.RaiseError(static_cast<int>(number));
      return "error " + words[0] + " stands";
    }
    long cards = 0;
    if (words[1] != "after" || !ParseNumber(words[2], &cards) || cards < 0) {
      return Refuse(ok, "usage: error CODE [after CARDS], CODE 1..99");
    }
    printer.RaiseErrorAfterCards(static_cast<int>(number), cards);
    return "error " + words[0] + " after " + words[2] + " cards";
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
    const std::size_t from = lines.size() > static_cast<std::size_t>(count) ? lines.size() - count : 0;
    for (std::size_t i = from; i < lines.size(); ++i) text += lines[i] + "\n";
    return text;
  }
  if (verb == "help") {
    return "ping | button | error CODE [after CARDS] | silent|garbled|status-unreadable|strict on|off | "
           "short-writes BYTES | set KEY VALUE | get KEY | state | cards | card | transcript [N] | anomalies [N]";
  }
  return Refuse(ok, "unknown control command \"" + verb + "\" (try help)");
}

}  // namespace vprinter
