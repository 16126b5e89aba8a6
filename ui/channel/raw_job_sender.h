// Special jobs: small RAW print jobs whose document name tells the monitor what they carry.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace cardprops {

inline constexpr char16_t kHologramJob[] = WSTR("VELDRIXHOLOGRAM");
inline constexpr char16_t kFirmwareJob[] = WSTR("VELDRIXKVOTFWDW");
inline constexpr char16_t kCommandFileJob[] = WSTR("VELDRIXKVOTSCMD");
inline constexpr char16_t kSendFileJob[] = WSTR("VELDRIXKVOTSDFILE");
inline constexpr char16_t kEncoderJob[] = WSTR("VELDRIXENCODER");
inline constexpr char16_t kSingleFeedJob[] = WSTR("VELDRIXATM");
inline constexpr char16_t kToolJob[] = WSTR("VELDRIXTOOL");

// Opens the printer (no defaults), starts the document and a page, writes each piece with WritePrinter, ends
// the page and the document and closes the printer. False when the printer does not open or the document
// does not start; the writes themselves are not examined.
bool SendSpecialJob(std::u16string_view printerName, std::u16string_view documentName,
                    const std::vector<std::string_view>& pieces);

}  // namespace cardprops
