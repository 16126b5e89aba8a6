// What the virtual printer keeps of every card it printed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vprinter {

// Landscape card coordinates: x 0..1023 along the card, y 0..639 across it.
inline constexpr int kCardWidth = 1024;
inline constexpr int kCardHeight = 640;
inline constexpr std::size_t kCardDots = static_cast<std::size_t>(kCardWidth) * kCardHeight;

enum class Panel : int { Yellow, Magenta, Cyan, DyeBlack, Black, Overlay, Hologram };
inline constexpr int kPanelCount = 7;

// "yellow", "magenta", "cyan", "dyeblack", "black", "overlay", "hologram".
const char* PanelName(Panel panel);

// A plane holds one byte per dot at index y * kCardWidth + x. Dye panels (yellow, magenta, cyan,
// dye black) keep the density value 0..31 as sent (1 is white, 31 full); the one-bit panels
// (black resin, overlay varnish, hologram) keep 1 where the panel was laid down.
using Plane = std::vector<std::uint8_t>;

struct Side {
  std::array<Plane, kPanelCount> planes;  // an empty plane: the panel was not printed on this side
  bool Printed(Panel panel) const { return !planes[static_cast<int>(panel)].empty(); }
  const Plane& Of(Panel panel) const { return planes[static_cast<int>(panel)]; }
  bool Used() const;
};

// How the encoder wrote one track of the stripe.
struct TrackEncoding {
  std::string format;  // the write format in force ("A", "b1", "E_5")
  int bits = 0;        // bits per character, parity included
  long density = 0;    // bits per inch
};

struct PrintedCard {
  unsigned number = 0;
  unsigned long job = 0;             // the spooler's job it was taken for (0: not known)
  bool rejected = false;             // dropped by a cancel or reset instead of being finished
  std::array<Side, 2> sides;         // 0 front, 1 back
  bool encoded = false;              // the magnetic stripe was written
  std::array<std::string, 3> tracks; // data of tracks 1..3 as encoded
  std::array<TrackEncoding, 3> encoding;  // settings the written tracks were encoded with
  bool highCoercivity = true;        // the stripe's coercivity when it was written ("&C")
  bool reversed = false;             // the encoder's position ("&W")
  std::vector<std::string> transcript;  // commands since the previous card left the printer
  // Panels laid down and tracks written a second time ("yellow on the front", "track 2"): a spoiled card.
  std::vector<std::string> printedTwice;
};

// Preview of a side as the eye would see it: dye colours, dye black and black resin (overlay
// varnish and hologram are transparent). Returns kCardDots * 3 bytes, red green blue per dot.
std::vector<std::uint8_t> CompositeRgb(const Side& side);

// Writes the card's pictures, magnetic data and transcript into dir (created if missing):
// front.png / back.png (composites), with panelPictures front-<panel>.png / back-<panel>.png for
// every printed panel, magnetic.txt when encoded, transcript.txt and card.txt (its state, "job: N" when
// the job is known, the panels per side). false with *error
// on failure.
bool WriteCardFiles(const PrintedCard& card, const std::string& dir, bool panelPictures, std::string* error);

}  // namespace vprinter
