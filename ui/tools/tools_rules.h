// The tools dialog's rules that need no window: what a track may hold, how an offset answer reads, how a
// reply is shown.
#pragma once

#include <cstddef>
#include <string>

#include "common/wide_string.h"
#include "ui/tools/printer_reply.h"

namespace cardprops {

inline constexpr std::size_t kTrackLimits[3] = {76, 37, 104};

enum class TrackVerdict { Fine, TooLong, InvalidCharacter };
struct TrackCheck {
  TrackVerdict verdict = TrackVerdict::Fine;
  std::size_t keep = 0;  // characters the box keeps
};
// Track 1: digits, capitals A-Z, blank and $ ( ) - . / ^, at most 76; tracks 2 and 3: digits and =, at most 37
// and 104. Too long keeps all but the last character; otherwise the text is cut before the first character not
// allowed.
TrackCheck CheckTrackText(int track, card::WideStringView text);

// An offset answer as its box shows it: accepted answers lose their ACK and, when at least three bytes came,
// a blank before the ACK. False when the read failed or was not accepted.
bool OffsetText(const Reply& reply, std::string* text);

// The status box after a printer request: the answer with a final ACK shown as "<ACK>", or `noResponse` when
// the request failed or nothing came back.
std::string ReplyDisplay(const Reply& reply, const std::string& noResponse);

// 8-bit text of the platform text (characters beyond 8 bits become "?").
std::string Narrow(card::WideStringView text);
card::WideString Widen(std::string_view text);

}  // namespace cardprops
