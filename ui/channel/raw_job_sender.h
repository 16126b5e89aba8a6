// Special jobs: small RAW print jobs whose document name tells the monitor what they carry.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"
#include "common/wide_string.h"

namespace cardprops {

inline constexpr WCHAR kHologramJob[] = WSTR("VELDRIXHOLOGRAM");
inline constexpr WCHAR kFirmwareJob[] = WSTR("VELDRIXKVOTFWDW");
inline constexpr WCHAR kCommandFileJob[] = WSTR("VELDRIXKVOTSCMD");
inline constexpr WCHAR kSendFileJob[] = WSTR("VELDRIXKVOTSDFILE");
inline constexpr WCHAR kEncoderJob[] = WSTR("VELDRIXENCODER");
inline constexpr WCHAR kSingleFeedJob[] = WSTR("VELDRIXATM");
inline constexpr WCHAR kToolJob[] = WSTR("VELDRIXTOOL");

// Opens the printer (no defaults), starts the document and a page, writes each piece with WritePrinter, ends
// the page and the document and closes the printer. False when the printer does not open or the document
// does not start; the writes themselves are not examined.
bool SendSpecialJob(card::WideStringView printerName, card::WideStringView documentName,
                    const std::vector<std::string_view>& pieces);
// The same on a printer the caller opened (and closes).
bool WriteSpecialJob(HANDLE printer, card::WideStringView documentName, const std::vector<std::string_view>& pieces);

}  // namespace cardprops
