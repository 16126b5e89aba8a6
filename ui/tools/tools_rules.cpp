/*
 * Checks track text and converts between printer bytes and display text, using no window or shared
 * state. The dialog checks on every edit, narrows text before sending it and widens replies before
 * showing them.
 */
#include "ui/tools/tools_rules.h"

#include "common/printer_commands.h"

namespace cardprops {
namespace {

bool AllowedOnTrack(int track, WCHAR c) {
  if (c >= '0' && c <= '9') return true;
  // Track is an index from 0, so everything but 0 means the digits-only tracks, which add just
  // "=".
  if (track != 0) return c == '=';
  if (c >= 'A' && c <= 'Z') return true;
  for (char allowed : std::string_view(" $()-./^")) {
    if (c == static_cast<WCHAR>(allowed)) return true;
  }
  return false;
}

}  // namespace

TrackCheck CheckTrackText(int track, card::WideStringView text) {
  if (text.size() > kTrackLimits[track]) return TrackCheck{TrackVerdict::TooLong, text.size() - 1};
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!AllowedOnTrack(track, text[i])) return TrackCheck{TrackVerdict::InvalidCharacter, i};
  }
  return TrackCheck{TrackVerdict::Fine, text.size()};
}

bool OffsetText(const Reply& reply, std::string* text) {
  if (!reply.Accepted()) return false;
  *text = reply.Text();
  // The size test also guards back(): a lone ACK leaves the text empty. "5", blank, ACK shows as
  // "5".
  if (reply.bytes.size() >= 3 && text->back() == ' ') text->pop_back();
  return true;
}

std::string ReplyDisplay(const Reply& reply, const std::string& noResponse) {
  if (!reply.answered || reply.bytes.empty()) return noResponse;
  std::string shown = reply.bytes.substr(0, reply.bytes.find('\0'));
  // Equal sizes mean no zero byte cut the answer, so the last character really is the final one.
  if (shown.size() == reply.bytes.size() && shown.back() == card::kAck) {
    shown.pop_back();
    shown += "<ACK>";
  }
  return shown.empty() ? noResponse : shown;
}

std::string Narrow(card::WideStringView text) {
  std::string narrow;
  for (WCHAR c : text) narrow.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
  return narrow;
}

card::WideString Widen(std::string_view text) {
  card::WideString wide;
  // Going through unsigned char keeps byte 0xE9 as 0x00E9; a signed char would widen to 0xFFE9.
  for (char c : text) wide.push_back(static_cast<WCHAR>(static_cast<unsigned char>(c)));
  return wide;
}

}  // namespace cardprops
