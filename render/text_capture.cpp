#include "render/text_capture.h"

#include <cstring>

#include "common/card_settings.h"
#include "common/wide_string.h"

namespace render {

using namespace card;

namespace {

inline constexpr WCHAR kTilde = u'~';

BYTE Low(WCHAR c) { return static_cast<BYTE>(c & 0xFF); }

// Stored text becomes a printer command or a track argument: a NUL would cut it short and a CR
// would end the command early, so a run carrying either is left to be drawn.
bool Storable(card::WideStringView chars) {
  for (WCHAR c : chars)
    if (Low(c) == 0 || Low(c) == '\r') return false;
  return true;
}

// A NUL-terminated sentinel string of the encoder settings, at most its field.
std::string_view Sentinel(const char (&field)[kSentinelBytes]) { return {field, strnlen(field, sizeof field)}; }

bool StartsWithBytes(card::WideStringView run, std::string_view text) {
  if (run.size() < text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (Low(run[i]) != static_cast<BYTE>(text[i])) return false;
  return true;
}

bool EndsWithBytes(card::WideStringView run, std::string_view text) {
  if (run.size() < text.size()) return false;
  return StartsWithBytes(run.substr(run.size() - text.size()), text);
}

struct Track {
  WORD* captured;
  char* data;
  std::size_t field;  // bytes including the terminating NUL
};

Track TrackOf(CaptureTail& t, WCHAR digit) {
  switch (digit) {
    case u'1':
      return {&t.track1Captured, t.track1Data, sizeof t.track1Data};
    case u'2':
      return {&t.track2Captured, t.track2Data, sizeof t.track2Data};
    case u'3':
      return {&t.track3Captured, t.track3Data, sizeof t.track3Data};
    default:
      return {nullptr, nullptr, 0};
  }
}

// Replaces the track's data; longer data is cut to the field.
void StoreTrack(const Track& track, card::WideStringView chars) {
  std::memset(track.data, 0, track.field);
  const std::size_t count = std::min(chars.size(), track.field - 1);
  for (std::size_t i = 0; i < count; ++i) track.data[i] = static_cast<char>(Low(chars[i]));
  *track.captured = 1;
}

// ~C and a slot digit: ESC, the rest of the run and CR appended to the slot, when it has room.
bool CaptureCommand(CardPdev& p, card::WideStringView run) {
  if (run.size() <= 3 || run[0] != kTilde || run[1] != u'C' || run[2] < u'0' || run[2] > u'5') return false;
  char* slot = p.commandSlots[run[2] - u'0'];
  if (!slot) return false;
  const card::WideStringView command = run.substr(3);
  if (!Storable(command)) return false;
  const std::size_t used = strnlen(slot, kCommandSlotSize);
  if (used + 1 + command.size() + 1 + 1 > kCommandSlotSize) return false;
  char* at = slot + used;
  *at++ = '\x1b';
  for (WCHAR c : command) *at++ = static_cast<char>(Low(c));
  *at++ = '\r';
  *at = '\0';
  return true;
}

// The user's start characters, the track digit, the data, the user's end characters.
bool CaptureSentinelTrack(CardPdev& p, card::WideStringView run) {
  const std::string_view start = Sentinel(p.settings.encoder.startOfData);
  const std::string_view end = Sentinel(p.settings.encoder.endOfData);
  // Too short to hold start, digit and end: the two sentinels would overlap.
  if (run.size() < start.size() + 1 + end.size()) return false;
  if (!StartsWithBytes(run, start) || !EndsWithBytes(run, end)) return false;
  const Track track = TrackOf(p.settings.tail, run[start.size()]);
  if (!track.data) return false;
  const card::WideStringView data = run.substr(start.size() + 1, run.size() - start.size() - 1 - end.size());
  if (!Storable(data)) return false;
  StoreTrack(track, data);
  return true;
}

// ~ and the track digit, then the data, optionally inside the track's own sentinels.
bool CaptureTildeTrack(CardPdev& p, card::WideStringView run) {
  if (run.size() <= 2 || run[0] != kTilde) return false;
  const Track track = TrackOf(p.settings.tail, run[1]);
  if (!track.data) return false;
  const WCHAR startSentinel = run[1] == u'1' ? u'%' : u';';
  card::WideStringView data = run.substr(2);
  if (data.size() >= 2 && data.front() == startSentinel && data.back() == u'?') data = data.substr(1, data.size() - 2);
  if (!Storable(data)) return false;
  StoreTrack(track, data);
  return true;
}

}  // namespace

card::WideString RunCharacters(const STROBJ& text, const FD_GLYPHSET* glyphs) {
  card::WideString out;
  if (!(text.flAccel & SO_GLYPHINDEX_TEXTOUT)) {
    if (text.pwszOrg) out.assign(text.pwszOrg, text.cGlyphs);
    return out;
  }
  const WCRUN* run = glyphs && glyphs->cRuns > 0 ? &glyphs->awcrun[0] : nullptr;
  out.reserve(text.cGlyphs);
  for (ULONG i = 0; i < text.cGlyphs; ++i) {
    HGLYPH handle = 0;
    if (text.pwszOrg)
      handle = text.pwszOrg[i];
    else if (text.pgp)
      handle = text.pgp[i].hg;
    WCHAR c = 0;
    if (run && run->phg) {
      for (USHORT k = 0; k < run->cGlyphs; ++k)
        if (run->phg[k] == handle) {
          c = static_cast<WCHAR>(run->wcLow + k);
          break;
        }
    }
    out.push_back(c);
  }
  return out;
}

bool CaptureText(CardPdev& p, card::WideStringView run) {
  const EncoderSettings& e = p.settings.encoder;
  if (e.macroProcessing && CaptureCommand(p, run)) return true;
  if (!e.present || !e.macroProcessing) return false;
  if (CaptureSentinelTrack(p, run)) return true;
  return CaptureTildeTrack(p, run);
}

}  // namespace render
