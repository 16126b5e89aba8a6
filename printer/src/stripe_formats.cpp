/*
 * Turns the name of a stripe format into bits per character and works out how many characters a
 * track then holds. Tracks are counted from 0 here, so index 0 stands for track 1.
 */
#include "stripe_formats.h"

namespace vprinter {
namespace {

constexpr std::size_t kStandardCapacity[3] = {79, 40, 107};
constexpr long kStandardDensity[3] = {210, 75, 210};
constexpr int kStandardBits[3] = {7, 5, 5};

int IsoBits(int isoFormat) { return isoFormat == 1 ? 7 : 5; }

}  // namespace

StripeFormat ParseStripeFormat(int track, const std::string& name) {
  StripeFormat format;
  const char upperIso[2] = {static_cast<char>('A' + track), static_cast<char>('Q' + track)};
  const char custom[2] = {static_cast<char>('E' + track), static_cast<char>('U' + track)};
  // For index 1 the letters are B and R for ISO, F and V for custom. The two-character form needs
  // a small letter: "b1" is raised to 'B' and gives ISO format 1 with 7 bits.
  auto is = [](char c, const char (&letters)[2]) { return c == letters[0] || c == letters[1]; };
  if (name.size() == 1 && is(name[0], upperIso)) {
    format.known = true;
    format.isoFormat = track + 1;
  } else if (name.size() == 2 && is(static_cast<char>(name[0] - 'a' + 'A'), upperIso) && name[1] >= '1' &&
             name[1] <= '3') {
    format.known = true;
    format.isoFormat = name[1] - '0';
  } else if (name.size() == 3 && is(name[0], custom) && name[1] == '_' && name[2] >= '3' && name[2] <= '7') {
    format.known = true;
    format.bits = name[2] - '0';
    // Returns early so that the bits from the name are kept and isoFormat stays 0, the mark of a
    // custom format.
    return format;
  } else {
    format.isoFormat = track + 1;
  }
  format.bits = IsoBits(format.isoFormat);
  return format;
}

std::size_t TrackCapacity(int track, const StripeFormat& format, long density) {
  if (track < 0 || track > 2 || format.bits <= 0 || density <= 0) return 0;
  // Bits the track holds at the standard setting, scaled by the density, divided into characters.
  const std::size_t standardBits = kStandardCapacity[track] * static_cast<std::size_t>(kStandardBits[track]);
  // Multiplies before dividing to lose less to rounding down. Index 1 at density 210 with 5 bits:
  // 40 * 5 = 200, times 210 / 75 is 560, divided by 5 is 112 characters.
  return standardBits * static_cast<std::size_t>(density) / static_cast<std::size_t>(kStandardDensity[track]) /
         static_cast<std::size_t>(format.bits);
}

std::string DescribeFormat(const StripeFormat& format) {
  std::string kind = format.isoFormat != 0 ? "ISO" + std::to_string(format.isoFormat) : "custom";
  return kind + " " + std::to_string(format.bits) + " bits";
}

}  // namespace vprinter
