// The monitor's message boxes; every text and caption comes from its string table.
#pragma once

#include <string>
#include <string_view>

#include "win/types.h"
#include "common/wide_string.h"

namespace cardmonitor {

inline constexpr UINT kCaptionPrinterError = 5;         // "Quilo Tessel Printer Error"
inline constexpr UINT kCaptionPrinterInformation = 55;  // "Quilo Tessel Printer Information"

// Message ids shown by the job path.
inline constexpr UINT kMessageNoRibbon = 54;
inline constexpr UINT kMessagePowerCycle = 57;
inline constexpr UINT kMessageOfflineDeleted = 59;
inline constexpr UINT kMessageInvalidResponse = 60;
inline constexpr UINT kMessageErrorOpeningFile = 2087;
inline constexpr UINT kMessageLowRibbon = 2206;

// Text of a string of the monitor's table (up to maxLength characters), empty when it has none.
card::WideString LoadMonitorString(UINT id, int maxLength = 1024);
// Shows a box; returns the button pressed (0 when it could not be shown).
int ShowMonitorMessage(UINT textId, UINT captionId, UINT type);
int ShowMonitorText(const card::WideString& text, UINT captionId, UINT type);

// Bytes as readable text: printable ASCII as it is, anything else as \xNN.
card::WideString VisibleBytes(std::string_view bytes);

}  // namespace cardmonitor
