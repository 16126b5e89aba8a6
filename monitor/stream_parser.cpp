#include "monitor/stream_parser.h"

#include <cstring>
#include <string_view>

#include "monitor/block_scanners.h"
#include "monitor/command_class.h"
#include "monitor/port_io.h"
#include "monitor/status_check.h"

namespace cardmonitor {
namespace {

constexpr BYTE kEsc = 0x1B;
constexpr char kColourPrefix[] = "\x1bGS ";

std::string_view AsText(const BYTE* bytes, DWORD length) {
  return std::string_view(reinterpret_cast<const char*>(bytes), length);
}

// Whether the bytes present could still be the start of a colour header.
bool MaybeColourPrefix(const BYTE* bytes, DWORD length) {
  if (length >= 2 && bytes[1] != 'G') return false;  // most commands, at once
  for (DWORD i = 0; i < length && i < 4; ++i) {
    if (bytes[i] != static_cast<BYTE>(kColourPrefix[i])) return false;
  }
  return true;
}

// Length of a command at the start of bytes, or 0 when it is not complete within length:
// a colour header up to its 7th blank, "\eZ", or anything else up to and including its first CR.
// For a plain command, *look tells what its bytes may hold.
enum class CommandShape { Incomplete, ColourHeader, MonoHeader, Plain };
CommandShape ReadCommandShape(const BYTE* bytes, DWORD length, DWORD* commandLength, CommandLook* look) {
  *commandLength = 0;
  if (length < 2) return CommandShape::Incomplete;
  if (bytes[1] == 'Z') {
    *commandLength = 2;
    return CommandShape::MonoHeader;
  }
  if (MaybeColourPrefix(bytes, length)) {
    if (length < 4) return CommandShape::Incomplete;
    // "\eGS p f x y w h" and the blank before the data: the data starts after the 7th blank. A run of
    // blanks counts once, by its first blank.
    int runs = 0;
    for (DWORD i = 1; i < length; ++i) {
      if (bytes[i] == '\r') break;  // not a header after all: a plain command up to this CR
      if (bytes[i] == ' ' && bytes[i - 1] != ' ' && ++runs == 7) {
        *commandLength = i + 1;
        return CommandShape::ColourHeader;
      }
    }
  }
  const CommandEnd end = FindCommandEnd(bytes, length);  // bytes[0] is the ESC
  if (end.at == length) return CommandShape::Incomplete;
  *commandLength = end.at + 1;
  *look = end.look;
  return CommandShape::Plain;
}

void OpenColourBlock(PortRecord* record, std::string_view header) {
  StreamState& s = record->stream;
  s.dataMode = kColourData;
  s.colourCount = 0;
  s.splitPending = 0;
  s.lastClass = kClassDataBlock;
  record->blockType = kColourBlock;
  // Format 30 is the only compressed colour format; its number stands between blanks in the header.
  if (header.find(" 30 ") == std::string_view::npos) record->rawData = TRUE;
}

void OpenMonoBlock(PortRecord* record) {
  StreamState& s = record->stream;
  s.dataMode = kMonoData;
  s.monoCount = 0;
  s.literalPending = 0;
  s.splitPending = 0;
  s.lastClass = kClassDataBlock;
  record->blockType = kMonoBlock;
}

void NotePlainCommand(PortRecord* record, std::string_view command, CommandLook look) {
  CommandClass commandClass = ClassifyCommand(command, look);
  record->stream.lastClass = commandClass;
  if (commandClass == kClassGeneric && CommandSetsRawData(command, look)) record->rawData = TRUE;
  if (commandClass == kClassICommand) record->blockType = 0;
}

// Applies a complete command to the parser state before it is sent.
void NoteCommand(PortRecord* record, CommandShape shape, std::string_view command, CommandLook look) {
  switch (shape) {
    case CommandShape::ColourHeader: OpenColourBlock(record, command); break;
    case CommandShape::MonoHeader: OpenMonoBlock(record); break;
    default: NotePlainCommand(record, command, look); break;
  }
}

// A command that cannot be held (no end within the carry) is passed unchanged up to its CR.
void StartOverlongCommand(PortRecord* record) {
  record->stream.dataMode = kOverlongCommand;
  record->stream.lastClass = kClassGeneric;
}

// What a failed port write puts back: the parser's fields as the call found them, and the carry where a step
// changes it (the carry step keeps its own copy). inFlight is zero between calls and left out: the last call
// ends by clearing it, and a copy that read across that store while it is still on its way would wait for it.
struct Snapshot {
  DWORD dataMode, colourCount, monoCount, literalPending, splitPending, lastClass, carryLength;
};

Snapshot TakeSnapshot(const StreamState& s) {
  return {s.dataMode, s.colourCount, s.monoCount, s.literalPending, s.splitPending, s.lastClass, s.carryLength};
}

void FailedWrite(PortRecord* record, const Snapshot& snapshot, const BYTE* carry = nullptr) {
  StreamState& s = record->stream;
  s.dataMode = snapshot.dataMode;
  s.colourCount = snapshot.colourCount;
  s.monoCount = snapshot.monoCount;
  s.literalPending = snapshot.literalPending;
  s.splitPending = snapshot.splitPending;
  s.lastClass = snapshot.lastClass;
  s.inFlight = 0;
  s.carryLength = snapshot.carryLength;
  if (carry != nullptr) std::memcpy(s.carry, carry, sizeof s.carry);
  record->writeHold = TRUE;
}

void DataSegmentStep(PortRecord* record, const Snapshot& snapshot, const BYTE* bytes, DWORD length,
                     DWORD* taken) {
  StreamState& s = record->stream;
  DWORD* counter = s.dataMode == kMonoData ? &s.monoCount : &s.colourCount;
  DWORD noted = *counter;
  DWORD n = ScanBlock(record, bytes, length);
  s.inFlight = s.dataMode != kCommandMode ? *counter - noted : 0;

  DWORD accepted = 0;
  bool ok = WriteLowerAll(record, bytes, n, &accepted);
  *taken += accepted;
  if (!ok) {
    FailedWrite(record, snapshot);
    // The port kept what it accepted; the parser must stand right behind those bytes.
    if (accepted > 0) ScanBlock(record, bytes, accepted);
    s.inFlight = 0;
    return;
  }
  s.inFlight = 0;
  if (s.dataMode == kCommandMode) StatusCheck(record);
}

void NoteCardEffect(PortRecord* record, const BYTE* command, DWORD length) {
  switch (CardEffectOf(AsText(command, length))) {
    case CardEffect::Opens: record->cardOpen = TRUE; break;
    case CardEffect::Closes: record->cardOpen = FALSE; break;
    case CardEffect::None: break;
  }
}

void SendCommand(PortRecord* record, const Snapshot& snapshot, const BYTE* command, DWORD length,
                 DWORD takenIfSent, DWORD* taken, const BYTE* carry = nullptr) {
  DWORD accepted = 0;
  bool sent = WriteLowerAll(record, command, length, &accepted);
  if (!sent && accepted == 0) {
    FailedWrite(record, snapshot, carry);
    return;
  }
  NoteCardEffect(record, command, length);
  *taken += takenIfSent;
  if (!sent) {
    // The printer has the start of the command: sending it whole again would leave it a fragment, so the
    // command counts as passed and only its rest goes, before anything else.
    record->restLength = length - accepted;
    std::memcpy(record->rest, command + accepted, record->restLength);
    record->writeHold = TRUE;
    return;
  }
  if (record->stream.dataMode == kCommandMode) StatusCheck(record);
}

void CarryStep(PortRecord* record, const Snapshot& snapshot, const BYTE* bytes, DWORD length, DWORD* taken) {
  StreamState& s = record->stream;
  BYTE carried[kCarrySize];  // put back when the port fails
  std::memcpy(carried, s.carry, sizeof carried);
  BYTE work[kCarrySize];
  DWORD held = s.carryLength;
  std::memcpy(work, s.carry, held);
  DWORD added = length < kCarrySize - held ? length : kCarrySize - held;
  std::memcpy(work + held, bytes, added);
  DWORD workLength = held + added;

  DWORD commandLength = 0;
  CommandLook look{};
  CommandShape shape = ReadCommandShape(work, workLength, &commandLength, &look);
  if (shape == CommandShape::Incomplete) {
    if (workLength < kCarrySize) {
      std::memcpy(s.carry, work, workLength);
      s.carryLength = workLength;
      *taken += added;
      return;
    }
    // The carry is full without the command's end: pass what we have, then the rest up to its CR.
    s.carryLength = 0;
    std::memset(s.carry, 0, sizeof s.carry);
    StartOverlongCommand(record);
    SendCommand(record, snapshot, work, workLength, added, taken, carried);
    return;
  }
  std::memcpy(s.carry, work, commandLength);
  s.carryLength = commandLength;
  NoteCommand(record, shape, AsText(work, commandLength), look);
  DWORD fromOffered = commandLength - held;
  s.carryLength = 0;
  std::memset(s.carry, 0, sizeof s.carry);
  SendCommand(record, snapshot, work, commandLength, fromOffered, taken, carried);
}

// Returns true when the step is over (a command was sent or a write failed); false when it took every
// remaining byte (stray bytes, or a cut command kept in the carry).
bool CommandStep(PortRecord* record, const Snapshot& snapshot, const BYTE* bytes, DWORD length, DWORD* position,
                 DWORD* taken) {
  const BYTE* start = bytes + *position;
  DWORD remaining = length - *position;
  // Between commands the next byte is nearly always the next ESC.
  const void* esc = start[0] == kEsc ? start : std::memchr(start, kEsc, remaining);
  if (esc == nullptr) {
    *taken += remaining;  // stray bytes between commands are not sent
    *position = length;
    return false;
  }
  DWORD stray = static_cast<DWORD>(static_cast<const BYTE*>(esc) - start);
  *taken += stray;
  *position += stray;
  start += stray;
  remaining -= stray;

  DWORD commandLength = 0;
  CommandLook look{};
  CommandShape shape = ReadCommandShape(start, remaining, &commandLength, &look);
  if (shape == CommandShape::Incomplete) {
    if (remaining < kCarrySize) {
      StreamState& s = record->stream;
      std::memcpy(s.carry, start, remaining);
      s.carryLength = remaining;
      *taken += remaining;
      *position = length;
      return false;
    }
    StartOverlongCommand(record);
    SendCommand(record, snapshot, start, remaining, remaining, taken);
    return true;
  }
  NoteCommand(record, shape, AsText(start, commandLength), look);
  SendCommand(record, snapshot, start, commandLength, commandLength, taken);
  return true;
}

}  // namespace

bool SendCommandRest(PortRecord* record) {
  DWORD accepted = 0;
  bool sent = WriteLowerAll(record, record->rest, record->restLength, &accepted);
  record->restLength -= accepted;
  std::memmove(record->rest, record->rest + accepted, record->restLength);
  if (!sent) {
    record->writeHold = TRUE;
    return false;
  }
  if (record->stream.dataMode == kCommandMode) StatusCheck(record);
  return true;
}

void ParserStep(PortRecord* record, const BYTE* bytes, DWORD length, DWORD* taken) {
  *taken = 0;
  if (record->restLength != 0) {
    SendCommandRest(record);
    return;
  }
  const Snapshot snapshot = TakeSnapshot(record->stream);
  DWORD position = 0;
  while (position < length) {
    if (record->stream.dataMode != kCommandMode) {
      DataSegmentStep(record, snapshot, bytes + position, length - position, taken);
      return;
    }
    if (record->stream.carryLength != 0) {
      CarryStep(record, snapshot, bytes + position, length - position, taken);
      return;
    }
    if (CommandStep(record, snapshot, bytes, length, &position, taken)) return;
  }
}

}  // namespace cardmonitor
