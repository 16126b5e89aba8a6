#include "monitor/command_class.h"

#include <initializer_list>

namespace cardmonitor {
namespace {

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

CommandClass ClassifyCommand(std::string_view command) {
  // Every mark starts with an ESC, so each ESC of the command is looked at once for all of them.
  std::size_t firstI = std::string_view::npos;
  bool encode = false, ampersandR = false, mCommand = false, cardMove = false;
  for (std::size_t k = command.find('\x1b'); k != std::string_view::npos; k = command.find('\x1b', k + 1)) {
    const std::string_view at = command.substr(k);
    if (firstI == std::string_view::npos && at.starts_with("\x1bI")) firstI = k;
    encode = encode || at.starts_with("\x1b&E*\r");
    ampersandR = ampersandR || at.starts_with("\x1b&R\r");
    mCommand = mCommand || at.starts_with("\x1bM ") || at.starts_with("\x1bm ");
    cardMove = cardMove || at.starts_with("\x1bMF\r") || at.starts_with("\x1bMO\r") || at.starts_with("\x1bMI\r");
  }
  if (firstI != std::string_view::npos && command.find('\r', firstI + 2) != std::string_view::npos) return kClassICommand;
  if (encode) return kClassEncode;
  if (ampersandR) return kClassAmpersandR;
  if (mCommand) return kClassMCommand;
  if (cardMove) return kClassCardMove;
  return kClassGeneric;
}

bool CommandSetsRawData(std::string_view command) { return Contains(command, "G 0 0 10"); }

CardEffect CardEffectOf(std::string_view command) {
  // Printing (IS, I, IH, IV), encoding and the moves that take a card put one in the printer; it leaves with
  // MO, a drop (MC) or a reset, which drops it too.
  for (std::string_view closes : {"\x1bMO\r", "\x1bMC\r", "\x1bR\r", "\x1bRESET\r"}) {
    if (command == closes) return CardEffect::Closes;
  }
  for (std::string_view opens : {"\x1bI", "\x1b&E*\r", "\x1bMF\r", "\x1bMI\r"}) {
    if (command.starts_with(opens)) return CardEffect::Opens;
  }
  return CardEffect::None;
}

}  // namespace cardmonitor
