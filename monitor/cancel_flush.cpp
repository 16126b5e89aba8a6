#include "monitor/cancel_flush.h"

#include <cstring>

#include "common/printer_commands.h"
#include "monitor/port_io.h"
#include "win/monitor.h"
#include "win/version.h"

namespace cardmonitor {
namespace {

constexpr std::string_view kCardDrop = "\x1bMC\r";
constexpr std::string_view kCardDropWithFeed = "\x1bMC\r\x1b!FF 0\r";

// Runs of 127 units (0xFF 0xFF) until the block is complete; stops as soon as it is, so nothing is sent
// beyond the block.
DWORD FillRuns(DWORD& counter, DWORD blockSize, BYTE* buffer, DWORD n) {
  while (n < kFillerBufferSize - 1 && counter < blockSize) {
    buffer[n++] = 0xFF;
    buffer[n++] = 0xFF;
    counter += 127;
  }
  return n;
}

DWORD FillBlanks(DWORD& counter, DWORD blockSize, BYTE* buffer, DWORD n) {
  DWORD due = blockSize - counter;
  DWORD room = kFillerBufferSize - n;
  DWORD take = due < room ? due : room;
  std::memset(buffer + n, ' ', take);
  counter += take;
  return n + take;
}

}  // namespace

DWORD ProduceFiller(PortRecord* record, BYTE* buffer) {
  StreamState& s = record->stream;
  DWORD n = 0;
  if (s.splitPending != 0) {
    buffer[n++] = 0xFF;  // completes the cut unit
    s.splitPending = 0;
  }
  if (record->rawData) {
    if (record->blockType == kColourBlock && s.colourCount < kColourRawBytes) {
      n = FillBlanks(s.colourCount, kColourRawBytes, buffer, n);
    } else if (record->blockType == kMonoBlock && s.monoCount < kMonoBytes) {
      n = FillBlanks(s.monoCount, kMonoBytes, buffer, n);
    }
    return n;
  }
  if (s.literalPending > 0) {
    DWORD due = s.literalPending;
    if (due > 159) {
      due = 31;
    } else if (due >= 128) {
      due -= 128;
    }
    std::memset(buffer + n, 0xFF, due);
    n += due;
    s.literalPending = 0;
  }
  if (record->blockType == kColourBlock && s.colourCount < kColourDots) {
    n = FillRuns(s.colourCount, kColourDots, buffer, n);
  } else if (record->blockType == kMonoBlock && s.monoCount < kMonoBytes) {
    n = FillRuns(s.monoCount, kMonoBytes, buffer, n);
  }
  return n;
}

namespace {

// True on Windows 2000, where the flush resets the printer with "\eR\r" instead of the soft-reset control.
bool IsWindows2000() {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  return GetVersionExW(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT &&
         (info.dwMajorVersion << 8 | info.dwMinorVersion) == _WIN32_WINNT_WIN2K;
}

}  // namespace

bool JobLeftOpen(const PortRecord* record) {
  return record->stream.dataMode != kCommandMode || record->restLength != 0 || record->cardOpen;
}

void CancelFlush(PortRecord* record) {
  StreamState& s = record->stream;
  if (record->restLength != 0) {
    // The printer has the start of a command: it must have it whole before the block or the drop follows.
    DWORD accepted = 0;
    WriteLowerAll(record, record->rest, record->restLength, &accepted);
    record->restLength = 0;
  }
  // Only a block that is still open needs completing; one that closed already would get a whole block of filler.
  bool blockOpen = s.dataMode == kColourData || s.dataMode == kMonoData;
  if (s.lastClass == kClassDataBlock && blockOpen) {
    if (s.monoCount != 0) {
      s.monoCount -= s.inFlight <= s.monoCount ? s.inFlight : s.monoCount;
    } else if (s.colourCount != 0) {
      s.colourCount -= s.inFlight <= s.colourCount ? s.inFlight : s.colourCount;
    }
    BYTE filler[kFillerBufferSize];
    for (;;) {
      DWORD n = ProduceFiller(record, filler);
      if (n == 0) break;
      DWORD accepted = 0;
      if (!WriteLowerAll(record, filler, n, &accepted)) break;
    }
    WriteLowerAll(record, "\r");
  } else if (s.dataMode == kOverlongCommand) {
    // A long command was passed in part: end it, or the printer would take the card drop as more of it.
    WriteLowerAll(record, "\r");
  }
  WriteLowerAll(record, record->uncountedRibbon ? kCardDrop : kCardDropWithFeed);
  // Windows 2000's port monitors do not pass the soft reset on to the device, so there the printer is
  // reset by command; later systems reset the port and send the printer nothing more.
  if (IsWindows2000()) {
    WriteLowerAll(record, card::cmd::kReset);
  } else {
    BYTE output[4] = {0, 0, 0, 0};
    DWORD returned = 0;
    DeviceControl(record, IOCTL_PAR_SOFT_RESET, output, sizeof output, &returned);
  }
  s.monoCount = 0;
  s.dataMode = kCommandMode;
  s.colourCount = 0;
  s.lastClass = kClassNone;
  s.inFlight = 0;
  record->cardOpen = FALSE;
}

}  // namespace cardmonitor
