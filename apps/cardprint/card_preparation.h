// A document checked and made ready to draw: pictures decoded, bar codes encoded, texts in UTF-16,
// magnetic data and commands turned into the text runs the driver captures. Everything that can fail
// fails here, before a job is started, so a bad document never leaves a partial job in the queue.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "bar_symbols.h"
#include "card_document.h"
#include "common/card_settings.h"
#include "picture_loading.h"
#include "text_layout.h"

namespace cardprint {

struct PreparedElement {
  const Element* element = nullptr;
  std::u16string text;           // text, magnetic and command runs, barcode caption
  TextLayout layout;             // text: its lines in their room
  SymbolModules symbol;          // barcode: its modules, quiet zones left out
  int moduleDots = 0;            // barcode: dots per module, across and down
  int barsLeft = 0;              // barcode: x of the first module
  int barsTop = 0;               // barcode: y of the first row
  int rowDots = 0;               // barcode: height of a row (of the bars of a linear symbol)
  std::shared_ptr<const RgbPicture> picture;  // shared with the cache, which may let it go first
};

struct PreparedSide {
  std::vector<PreparedElement> elements;
};

struct PreparedCard {
  std::vector<PreparedSide> sides;
  std::vector<std::string> warnings;  // what prints, but not as the document asks (characters without a font)
};

// Decoded pictures shared by the cards of a job (a batch reuses the same photo path many times). Only the
// pictures used last are kept, up to a number of bytes: a batch whose rows each name their own photo reads
// each again when it is needed, rather than holding them all.
class PictureCache {
 public:
  static constexpr std::size_t kDefaultBytes = std::size_t{32} << 20;
  explicit PictureCache(std::size_t mostBytes = kDefaultBytes) : mostBytes_(mostBytes) {}

  // The picture kept under key, now the one used last; null when it is not kept.
  std::shared_ptr<const RgbPicture> Find(const std::string& key);
  // Keeps the picture under key, letting the ones used longest ago go while the rest is over the bytes.
  std::shared_ptr<const RgbPicture> Add(const std::string& key, RgbPicture picture);
  std::size_t Count() const { return pictures_.size(); }

 private:
  std::list<std::pair<std::string, std::shared_ptr<const RgbPicture>>> pictures_;  // used last first
  std::size_t bytes_ = 0;
  std::size_t mostBytes_;
};

// The text run that carries track data: "~1%DATA?", "~2;DATA?", "~3;DATA?" (the sentinels keep the
// data exactly as given, whatever its first and last characters).
std::u16string MagneticRun(int track, const std::string& data);
// The text run of a printer command for a slot: "~C<slot><command>".
std::u16string CommandRun(int slot, const std::string& command);

// Checks magnetic data for one track: printable ASCII, within the track's capacity.
bool CheckTrackData(int track, const std::string& data, std::string* error);

// The record is the job's, after every setting was applied: magnetic data and commands need the
// encoder and macro processing it names, or they would print as plain text, and its orientation gives
// the room texts have. measurer answers with the fonts the texts will be drawn with.
bool PrepareCard(const CardDocument& document, const card::CardDevmode& record, const TextMeasurer& measurer,
                 PictureCache* cache, PreparedCard* out, std::string* error);

}  // namespace cardprint
