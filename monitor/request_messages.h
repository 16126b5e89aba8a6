// Messages of the printer requests that send files, commands or the cleaning dialogue to the printer.
#pragma once

#include <string>

#include "monitor/messages.h"
#include "win/types.h"
#include "win/user.h"
#include "common/wide_string.h"

namespace cardmonitor {

inline constexpr UINT kMessageFirmwareSize = 2088;
inline constexpr UINT kMessageReadingFile = 2209;
inline constexpr UINT kMessageWritingPrinter = 2210;
inline constexpr UINT kMessageReadingPrinter = 2211;
inline constexpr UINT kMessageOpeningFile = 2212;
inline constexpr UINT kMessageAllocatingMemory = 2213;
inline constexpr UINT kMessageCommandLineTooLong = 2214;

// Cleaning prompts and the closing message.
inline constexpr UINT kMessageCleanRemoveRibbon = 2306;   // action bit 1
inline constexpr UINT kMessageCleanCardInPath = 2307;     // action bit 2
inline constexpr UINT kMessageCleanEmptyFeeder = 2308;    // action bit 4
inline constexpr UINT kMessageCleanLongCard = 2309;       // action bit 8
inline constexpr UINT kMessageCleanFeederCard = 2310;     // action bit 16
inline constexpr UINT kMessageCleanPressOk = 2311;
inline constexpr UINT kMessageCleanFinished = 2313;

// Transfer messages are warnings over every window; a failed file read is brought to the foreground instead.
inline constexpr UINT kTransferBox = MB_OK | MB_ICONWARNING | MB_TOPMOST;
inline constexpr UINT kTransferForegroundBox = MB_OK | MB_ICONWARNING | MB_SETFOREGROUND;

inline void ShowTransferMessage(UINT textId, UINT type = kTransferBox) {
  ShowMonitorMessage(textId, kCaptionPrinterError, type);
}
inline void ShowTransferText(const card::WideString& text, UINT type = kTransferBox) {
  ShowMonitorText(text, kCaptionPrinterError, type);
}

}  // namespace cardmonitor
