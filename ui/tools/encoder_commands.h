// The configuration commands of the magnetic encoder, in the groups one "Apply" sends them.
#pragma once

#include <string>
#include <vector>

#include "common/card_settings.h"

namespace cardprops {

using CommandGroup = std::vector<std::string>;

// "\e&W 0\r" for Normal, "\e&W 1\r" for Reversed.
std::string PositionCommand(WORD position);
// "\e&C 1\r" for High, "\e&C 0\r" for Low; "" for No Change (and anything else).
std::string CoercivityCommand(WORD coercivity);
// "\e&D <track> 75\r" or "... 210\r"; track 0..2.
std::string DensityCommand(int track, WORD density);
// The write format command and then the read format command of a track (0..2) in a mode; empty for a
// mode outside 0..7.
CommandGroup TrackFormatPair(int track, WORD mode);

// "Apply" of the basic dialog: position and coercivity, then the track formats (fixed ISO formats for AAMVA;
// track 1 only for JIS2). The first group is there even when it holds nothing.
std::vector<CommandGroup> BasicEncoderCommands(const card::EncoderSettings& encoder);
// "Apply" of the advanced dialog: the tracks' own formats, then the densities (tracks 2 and 3 only for
// ISO/JIS).
std::vector<CommandGroup> AdvancedEncoderCommands(const card::EncoderSettings& encoder);

}  // namespace cardprops
