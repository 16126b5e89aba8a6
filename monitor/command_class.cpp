#include "monitor/command_class.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace cardmonitor {
namespace {

constexpr char kEsc = '\x1b';

// Commands are a few bytes long: a byte loop beats a library call for each of these short marks.
bool MarkAt(std::string_view text, std::size_t at, std::string_view mark) {
  if (text.size() - at < mark.size()) return false;
  for (std::size_t i = 0; i < mark.size(); ++i) {
    if (text[at + i] != mark[i]) return false;
  }
  return true;
}

bool Contains(std::string_view text, std::string_view part) {
  for (std::size_t at = 0; at + part.size() <= text.size(); ++at) {
    if (MarkAt(text, at, part)) return true;
  }
  return false;
}

// The marks of the classes, found anywhere in a command; the first class in this order that has one wins.
struct ClassMark {
  std::string_view mark;
  CommandClass commandClass;
};
constexpr ClassMark kClassMarks[] = {
    {"\x1bI", kClassICommand},     // and a CR after it
    {"\x1b&E*\r", kClassEncode},   {"\x1b&R\r", kClassAmpersandR}, {"\x1bM ", kClassMCommand},
    {"\x1bm ", kClassMCommand},    {"\x1bMF\r", kClassCardMove},   {"\x1bMO\r", kClassCardMove},
    {"\x1bMI\r", kClassCardMove},
};
constexpr CommandClass kClassOrder[] = {kClassICommand, kClassEncode, kClassAmpersandR, kClassMCommand,
                                        kClassCardMove};

// Printing (IS, I, IH, IV), encoding and the moves that take a card put one in the printer; it leaves with
// MO, a drop (MC) or a reset, which drops it too. Leaving marks are whole commands, taking ones beginnings.
struct EffectMark {
  std::string_view mark;
  bool wholeCommand;
  CardEffect effect;
};
constexpr EffectMark kEffectMarks[] = {
    {"\x1bMO\r", true, CardEffect::Closes},   {"\x1bMC\r", true, CardEffect::Closes},
    {"\x1bR\r", true, CardEffect::Closes},    {"\x1bRESET\r", true, CardEffect::Closes},
    {"\x1bI", false, CardEffect::Opens},      {"\x1b&E*\r", false, CardEffect::Opens},
    {"\x1bMF\r", false, CardEffect::Opens},   {"\x1bMI\r", false, CardEffect::Opens},
};

// The bytes that follow the ESC of some mark of the table: at any other ESC no mark can start.
template <class Mark, std::size_t N>
constexpr std::array<bool, 256> SecondBytes(const Mark (&marks)[N]) {
  std::array<bool, 256> seconds{};
  for (const Mark& m : marks) seconds[static_cast<unsigned char>(m.mark[1])] = true;
  return seconds;
}
constexpr std::array<bool, 256> kClassSeconds = SecondBytes(kClassMarks);
constexpr std::array<bool, 256> kEffectSeconds = SecondBytes(kEffectMarks);

bool MayStartMark(const std::array<bool, 256>& seconds, std::string_view text, std::size_t at) {
  return text[at] == kEsc && at + 1 < text.size() && seconds[static_cast<unsigned char>(text[at + 1])];
}

}  // namespace

CommandClass ClassifyCommand(std::string_view command) {
  // Every mark starts with an ESC, so each ESC of the command is looked at once for all of them.
  std::uint32_t found = 0;  // bit per class
  std::size_t lastCr = command.rfind('\r');
  for (std::size_t k = 0; k < command.size(); ++k) {
    if (!MayStartMark(kClassSeconds, command, k)) continue;
    for (const ClassMark& m : kClassMarks) {
      if (!MarkAt(command, k, m.mark)) continue;
      // An I command needs a CR after its mark.
      if (m.commandClass == kClassICommand && (lastCr == std::string_view::npos || lastCr < k + 2)) continue;
      found |= 1u << m.commandClass;
    }
  }
  for (CommandClass c : kClassOrder) {
    if ((found & (1u << c)) != 0) return c;
  }
  return kClassGeneric;
}

bool CommandSetsRawData(std::string_view command) { return Contains(command, "G 0 0 10"); }

CardEffect CardEffectOf(std::string_view command) {
  if (command.empty() || !MayStartMark(kEffectSeconds, command, 0)) return CardEffect::None;
  for (const EffectMark& m : kEffectMarks) {
    if (m.wholeCommand && command.size() != m.mark.size()) continue;
    if (MarkAt(command, 0, m.mark)) return m.effect;
  }
  return CardEffect::None;
}

}  // namespace cardmonitor
