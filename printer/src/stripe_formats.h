// How the encoder lays characters on a track: the format named by the write format command, the track's
// density, and how many characters fit with both.
#pragma once

#include <cstddef>
#include <string>

namespace vprinter {

struct StripeFormat {
  bool known = false;  // the name follows the printer's format letters for this track
  int isoFormat = 0;   // 1..3 for the ISO formats, 0 for a custom one
  int bits = 0;        // bits per character, parity bit included
};

// "A" (the track's own ISO format), "b1" (a foreign ISO format), "E_5" (custom, five bits) ...; write letters
// A B C / E F G and read letters Q R S / U V W belong to tracks 1, 2, 3. An unknown name is taken as the
// track's own ISO format (known false).
StripeFormat ParseStripeFormat(int track, const std::string& name);
// Characters that fit on the track in the format at the density: ISO 7811 capacities (79 / 40 / 107 at the
// standard formats and densities) scaled by density and bits per character.
std::size_t TrackCapacity(int track, const StripeFormat& format, long density);
// "ISO1 7 bits", "custom 5 bits".
std::string DescribeFormat(const StripeFormat& format);

}  // namespace vprinter
