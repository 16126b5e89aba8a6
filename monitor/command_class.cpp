#include "monitor/command_class.h"

#include <initializer_list>

namespace cardmonitor {
namespace {

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

CommandClass ClassifyCommand(std::string_view command) {
  std::size_t i = command.find("\x1bI");
  if (i != std::string_view::npos && command.find('\r', i + 2) != std::string_view::npos) return kClassICommand;
  if (Contains(command, "\x1b&E*\r")) return kClassEncode;
  if (Contains(command, "\x1b&R\r")) return kClassAmpersandR;
  if (Contains(command, "\x1bM ") || Contains(command, "\x1bm ")) return kClassMCommand;
  if (Contains(command, "\x1bMF\r") || Contains(command, "\x1bMO\r") || Contains(command, "\x1bMI\r")) {
    return kClassCardMove;
  }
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
    if (command.rfind(opens, 0) == 0) return CardEffect::Opens;
  }
  return CardEffect::None;
}

}  // namespace cardmonitor
