/*
 * Turns stored encoder settings into the command text the printer reads, in groups that are
 * delivered in order. The two functions that take a whole settings block choose the tracks and
 * modes to send, and the small builders each format one setting. Nothing here keeps state or sends
 * anything, so the result depends only on the arguments.
 */
#include "ui/tools/encoder_commands.h"

#include "common/printer_commands.h"

namespace cardprops {
namespace {

constexpr WORD kCoercivityHigh = 0;
constexpr WORD kCoercivityLow = 1;
constexpr WORD kPositionReversed = 0;
constexpr WORD kTypeJis2 = 1;
constexpr WORD kTypeAamva = 2;
constexpr WORD kLastIsoMode = 2;
constexpr WORD kLastMode = 7;
// AAMVA cards carry ISO1, ISO2 and, on track 3, the track-1 format.
constexpr WORD kAamvaModes[3] = {0, 1, 0};

// Tracks count from 0 in the code and from 1 in the command: mnemonic "&CDEW", track 0 and
// argument "a2" give ESC, "&CDEW 1 a2" and CR.
std::string Command(std::string_view mnemonic, int track, const std::string& argument) {
  return std::string(1, card::kEsc) + std::string(mnemonic) + " " + std::to_string(track + 1) + " " + argument +
         std::string(1, card::kCr);
}

// The format letter of a track: its own ISO format is the track's upper-case letter; a foreign ISO format is
// the lower-case letter and the format's number; a custom format has letters of its own, "_" and the bits.
std::string FormatName(char isoLetter, char customLetter, int track, WORD mode) {
  if (mode == track) return std::string(1, static_cast<char>(isoLetter + track));
  // Track 2 in mode 0 gives "c1" from the base letter 'A' and "s1" from 'Q'.
  if (mode <= kLastIsoMode) return std::string(1, static_cast<char>(isoLetter + 'a' - 'A' + track)) + std::to_string(mode + 1);
  // Track 0 in mode 5 gives "E_5" for writing and "U_5" for reading.
  return std::string(1, static_cast<char>(customLetter + track)) + "_" + std::to_string(mode);
}

bool UsesOneTrack(const card::EncoderSettings& encoder) { return encoder.type == kTypeJis2; }

// The modes are passed apart from the block so that AAMVA can replace the stored ones. A mode
// above 7 adds nothing for its track, and the other tracks still go out.
void AddFormats(CommandGroup* group, const card::EncoderSettings& encoder, const WORD (&modes)[3]) {
  int tracks = UsesOneTrack(encoder) ? 1 : 3;
  for (int t = 0; t < tracks; ++t) {
    for (std::string& command : TrackFormatPair(t, modes[t])) group->push_back(std::move(command));
  }
}

}  // namespace

std::string PositionCommand(WORD position) {
  // The stored value and the command's are opposites: 0 (reversed) is sent as 1, anything else as
  // 0.
  return card::FormatCommand("&W", {position == kPositionReversed ? 1 : 0});
}

std::string CoercivityCommand(WORD coercivity) {
  if (coercivity == kCoercivityHigh) return card::FormatCommand("&C", {1});
  if (coercivity == kCoercivityLow) return card::FormatCommand("&C", {0});
  return "";
}

std::string DensityCommand(int track, WORD density) {
  return card::FormatCommand("&D", {track + 1, density == 0 ? 75 : 210});
}

CommandGroup TrackFormatPair(int track, WORD mode) {
  if (mode > kLastMode || track < 0 || track > 2) return {};
  return {Command("&CDEW", track, FormatName('A', 'E', track, mode)),
          Command("&CDER", track, FormatName('Q', 'U', track, mode))};
}

std::vector<CommandGroup> BasicEncoderCommands(const card::EncoderSettings& encoder) {
  CommandGroup first;
  if (encoder.type != kTypeJis2) first.push_back(PositionCommand(encoder.position));
  std::string coercivity = CoercivityCommand(encoder.coercivity);
  if (!coercivity.empty()) first.push_back(coercivity);

  CommandGroup formats;
  WORD own[3] = {encoder.track[0].mode, encoder.track[1].mode, encoder.track[2].mode};
  AddFormats(&formats, encoder, encoder.type == kTypeAamva ? kAamvaModes : own);
  return {first, formats};
}

std::vector<CommandGroup> AdvancedEncoderCommands(const card::EncoderSettings& encoder) {
  CommandGroup formats;
  WORD own[3] = {encoder.track[0].mode, encoder.track[1].mode, encoder.track[2].mode};
  AddFormats(&formats, encoder, own);

  CommandGroup densities;
  int tracks = encoder.type == 0 ? 3 : 1;  // ISO/JIS sets all three
  for (int t = 0; t < tracks; ++t) densities.push_back(DensityCommand(t, encoder.track[t].density));
  return {formats, densities};
}

}  // namespace cardprops
