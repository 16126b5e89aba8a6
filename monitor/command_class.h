// Classes of complete commands (from the ESC up to and including the CR).
#pragma once

#include <string_view>

#include "monitor/port_record.h"

namespace cardmonitor {

// What the look that found a command's end saw on the way: an ESC after its first byte, a 'G' anywhere. With
// it, the class and the raw-data mark need no search of their own where the bytes cannot hold one.
struct CommandLook {
  bool laterEsc;
  bool anyG;
};
// The offset of the first CR in bytes[1..length) (bytes[0] is the command's ESC), or length when there is
// none, and the look at what stands before it. Sixteen bytes at a time in vector registers (SSE2) where there
// are that many, or byte by byte; the two agree.
struct CommandEnd {
  DWORD at;
  CommandLook look;
};
CommandEnd FindCommandEnd(const BYTE* bytes, DWORD length, bool vector);
CommandEnd FindCommandEnd(const BYTE* bytes, DWORD length);
CommandLook LookAt(std::string_view command);

// The class of a command that does not open a data block.
CommandClass ClassifyCommand(std::string_view command);
CommandClass ClassifyCommand(std::string_view command, CommandLook look);
// A command naming the uncompressed monochrome format sets the job's raw-data flag.
bool CommandSetsRawData(std::string_view command);
bool CommandSetsRawData(std::string_view command, CommandLook look);

// What a command does to the card in the printer: takes or prints on one, or sees it leave.
enum class CardEffect { None, Opens, Closes };
CardEffect CardEffectOf(std::string_view command);

}  // namespace cardmonitor
