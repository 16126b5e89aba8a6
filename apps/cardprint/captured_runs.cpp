/*
 * Tests a text run against the driver's capture forms in turn, slot command first, then the two
 * track forms, with the encoder settings deciding which of them apply.
 */
#include "captured_runs.h"

#include <cstring>

namespace cardprint {
namespace {

bool IsTrackDigit(char16_t c) { return c == u'1' || c == u'2' || c == u'3'; }

// The driver compares the user's start and end characters with the low byte of each character.
bool MatchesBytesAt(std::u16string_view run, std::size_t at, std::string_view bytes) {
  if (run.size() < at + bytes.size()) return false;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (static_cast<unsigned char>(run[at + i] & 0xFF) != static_cast<unsigned char>(bytes[i])) return false;
  return true;
}

std::string_view Sentinel(const char (&field)[card::kSentinelBytes]) {
  // A field filled to its last byte has no NUL, so the length stops at the field's size.
  return {field, strnlen(field, sizeof field)};
}

}  // namespace

bool DriverCapturesRun(std::u16string_view run, const card::EncoderSettings& encoder) {
  if (encoder.macroProcessing == 0) return false;
  if (run.size() > 3 && run[0] == u'~' && run[1] == u'C' && run[2] >= u'0' && run[2] <= u'5') return true;
  if (encoder.present == 0) return false;
  const std::string_view start = Sentinel(encoder.startOfData);
  const std::string_view end = Sentinel(encoder.endOfData);
  // The length test makes room for both sentinels and the digit, so the two cannot overlap:
  // one-character sentinels need a run of three.
  if (run.size() >= start.size() + 1 + end.size() && MatchesBytesAt(run, 0, start) &&
      MatchesBytesAt(run, run.size() - end.size(), end) && IsTrackDigit(run[start.size()]))
    return true;
  return run.size() > 2 && run[0] == u'~' && IsTrackDigit(run[1]);
}

}  // namespace cardprint
