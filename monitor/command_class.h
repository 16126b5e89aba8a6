// Classes of complete commands (from the ESC up to and including the CR).
#pragma once

#include <string_view>

#include "monitor/port_record.h"

namespace cardmonitor {

// The class of a command that does not open a data block.
CommandClass ClassifyCommand(std::string_view command);
// A command naming the uncompressed monochrome format sets the job's raw-data flag.
bool CommandSetsRawData(std::string_view command);

// What a command does to the card in the printer: takes or prints on one, or sees it leave.
enum class CardEffect { None, Opens, Closes };
CardEffect CardEffectOf(std::string_view command);

}  // namespace cardmonitor
