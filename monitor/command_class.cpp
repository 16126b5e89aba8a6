#include "monitor/command_class.h"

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

}  // namespace cardmonitor
