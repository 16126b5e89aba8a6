/*
 * Turns a card document into sides ready to draw: text laid out, pictures loaded, bar codes
 * encoded and placed, and driver runs built. PrepareCard fixes the card's size, takes the elements
 * one by one through PrepareElement and stops at the first that cannot be printed as asked. Text
 * meant to print is held against the driver's capture forms, while magnetic data and commands are
 * given those forms on purpose. Pictures go through a cache that the caller passes in, so cards
 * prepared one after another can share them.
 */
#include "card_preparation.h"

#include <algorithm>

#include "captured_runs.h"
#include "common/text_encoding.h"

namespace cardprint {
namespace {

constexpr std::size_t kTrackCapacity[3] = {card::kTrack1Chars, card::kTrack2Chars, card::kTrack3Chars};
// A command slot holds 512 bytes with its NUL; each command adds ESC and CR.
constexpr std::size_t kLongestCommand = 512 - 3;

// Widens byte by byte, which is right for ASCII only; PrepareMagnetic and PrepareCommand check
// that before they build a run.
std::u16string Ascii16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

bool ToUtf16(const std::string& text, std::u16string* out, const std::string& where, std::string* error) {
  if (!card::Utf8ToUtf16(text, out)) {
    *error = where + ": text is not valid UTF-8";
    return false;
  }
  return true;
}

// Text meant to print, refused when the driver would take it out as a command or track data instead.
bool CheckPrintedRun(const std::u16string& run, const std::string& text, const card::EncoderSettings& encoder,
                     const std::string& where, std::string* error) {
  if (!DriverCapturesRun(run, encoder)) return true;
  *error = where + ": \"" + text +
           "\" has the form of a printer command or magnetic data: the driver would take it out instead of "
           "printing it (use a command or magnetic element for those)";
  return false;
}

}  // namespace

// A hit moves to the front of the list, so the back holds the picture unused for longest, the one
// Add drops first. The search is linear.
std::shared_ptr<const RgbPicture> PictureCache::Find(const std::string& key) {
  for (auto it = pictures_.begin(); it != pictures_.end(); ++it) {
    if (it->first != key) continue;
    pictures_.splice(pictures_.begin(), pictures_, it);
    return it->second;
  }
  return nullptr;
}

// Does not look for the key itself: a caller that skips Find could store the same picture twice
// and count its bytes twice.
std::shared_ptr<const RgbPicture> PictureCache::Add(const std::string& key, RgbPicture picture) {
  auto shared = std::make_shared<const RgbPicture>(std::move(picture));
  bytes_ += shared->rgb.size();
  pictures_.emplace_front(key, shared);
  // The picture just added stays whatever its size: the card that asked for it is drawn with it.
  while (bytes_ > mostBytes_ && pictures_.size() > 1) {
    // Counted off before the entry goes. With a limit of 100 bytes, 60 held and 70 added, the 60
    // are dropped. A prepared element that still holds the picture keeps it alive through its
    // shared_ptr.
    bytes_ -= pictures_.back().second->rgb.size();
    pictures_.pop_back();
  }
  return shared;
}

// Track 2 with data 123 becomes ~2;123? and track 1 starts with % instead of the semicolon. track
// must be a single digit.
std::u16string MagneticRun(int track, const std::string& data) {
  const char start = track == 1 ? '%' : ';';
  return u"~" + std::u16string(1, static_cast<char16_t>('0' + track)) + std::u16string(1, start) + Ascii16(data) +
         u"?";
}

// Slot 3 with command AB becomes ~C3AB. slot is taken as given and has to be 0 to 5 for the driver
// to recognise the run.
std::u16string CommandRun(int slot, const std::string& command) {
  return u"~C" + std::u16string(1, static_cast<char16_t>('0' + slot)) + Ascii16(command);
}

bool CheckTrackData(int track, const std::string& data, std::string* error) {
  // Comes first because the capacity table below is indexed with track - 1.
  if (track < 1 || track > 3) {
    *error = "track must be 1, 2 or 3";
    return false;
  }
  if (data.empty()) {
    *error = "track " + std::to_string(track) + " data is empty";
    return false;
  }
  for (const char ch : data) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c > 0x7e) {
      *error = "track " + std::to_string(track) + " data may hold printable ASCII only";
      return false;
    }
  }
  if (data.size() > kTrackCapacity[track - 1]) {
    *error = "track " + std::to_string(track) + " holds at most " + std::to_string(kTrackCapacity[track - 1]) +
             " characters, the data has " + std::to_string(data.size());
    return false;
  }
  return true;
}

namespace {

bool PrepareRun(const std::string& text, const card::EncoderSettings& encoder, const std::string& where,
                PreparedElement& p, std::string* error) {
  // The conversion fills p.text, so it has to run before the check that reads it.
  return ToUtf16(text, &p.text, where, error) && CheckPrintedRun(p.text, text, encoder, where, error);
}

// Dots for a card, modules for a symbol.
struct Extent {
  int width = 0;
  int height = 0;
};

// A picture is loaded once however many cards show it in the same box, at the size the box shows it; a
// whole-page picture's box is the card.
bool PreparePicture(const Element& e, const CardDocument& document, Extent card, PictureCache* cache,
                    const std::string& where, PreparedElement& p, std::string* error) {
  std::filesystem::path path = e.text;
  if (path.is_relative()) path = document.directory / path;
  const PictureBox box = e.wholePage ? PictureBox{card.width, card.height, e.pictureFit}
                                     : PictureBox{e.width, e.height, e.pictureFit};
  // The box and fit belong to the key because the picture is read to suit its box: one file in two
  // box sizes takes two entries. The normal form lets a/../b.png and b.png share one.
  const std::string key = path.lexically_normal().string() + "\n" + std::to_string(box.width) + "x" +
                          std::to_string(box.height) + " " + std::to_string(static_cast<int>(box.fit));
  if ((p.picture = cache->Find(key)) != nullptr) return true;
  RgbPicture picture;
  std::string reason;
  if (!LoadPictureFor(path, box, &picture, &reason)) {
    // A page given as a picture: the reason names the file already.
    *error = e.wholePage ? reason : where + ": " + reason;
    return false;
  }
  p.picture = cache->Add(key, std::move(picture));
  return true;
}

// What the elements of a card are prepared with: the encoder the job has, the fonts, the side's size.
struct CardContext {
  // References and a pointer to PrepareCard's arguments and its local card, so a context must not
  // outlive that call.
  const card::EncoderSettings& encoder;
  const TextMeasurer& measurer;
  Extent card;
  std::vector<std::string>* warnings = nullptr;
};

bool PrepareTextElement(const Element& e, const CardContext& c, const std::string& where, PreparedElement& p,
                        std::string* error) {
  if (!ToUtf16(e.text, &p.text, where, error) ||
      !LayOutText(e, p.text, c.card.width, c.card.height, c.measurer, where, &p.layout, error))
    return false;
  // Each line is drawn as a run of its own, so each is checked: a wrap can put ~1 at the start of
  // a line though the whole text starts otherwise.
  for (const TextLine& line : p.layout.lines)
    if (!CheckPrintedRun(line.text, e.text, c.encoder, where, error)) return false;
  const std::u32string missing = c.measurer.CharactersWithoutFont(TextStyle{e.font, e.size, e.bold}, p.text);
  if (!missing.empty())
    c.warnings->push_back(where + ": no installed font has " + CodePointList(missing) +
                          ", which print as empty boxes");
  return true;
}

// Modules across and down that the symbol takes with its quiet zones; down is 0 for a linear symbol, whose
// bars take the box's height.
Extent SymbolExtent(const SymbolModules& symbol, const SymbologyTraits& traits) {
  // 25 by 25 modules with rows one module high and quiet zones of 4 on each side come to 33 by 33.
  return {symbol.columns + traits.quietLeft + traits.quietRight,
          traits.rowModules == 0 ? 0 : symbol.rows * traits.rowModules + 2 * traits.quietAbove};
}

// The module the document gives, or the largest whole number of dots that lets the symbol fit the box.
int ModuleFor(const Element& e, Extent modules) {
  if (e.module != 0) return e.module;
  // Division rounds down: 33 by 33 modules in a box 300 by 200 give the smaller of 9 and 6. The
  // floor of 1 lets a box that is too small reach FitsBox, which refuses it. A height of 0 marks a
  // linear symbol and must not be divided by.
  return std::max(1, modules.height == 0 ? e.width / modules.width
                                         : std::min(e.width / modules.width, e.height / modules.height));
}

bool FitsBox(const Element& e, Extent modules, int module) {
  return module * modules.width <= e.width && module * modules.height <= e.height;
}

// PDF417 can be laid out in 1 to 30 columns: the encoder's own choice may not suit the box, so the layout
// that fits it with the largest module wins.
void FitPdf417Columns(const Element& e, const SymbologyTraits& traits, SymbolModules* symbol) {
  // The module size in dots, or 0 for a layout that does not fit the box.
  const auto score = [&](const SymbolModules& s) {
    const Extent modules = SymbolExtent(s, traits);
    return FitsBox(e, modules, ModuleFor(e, modules)) ? ModuleFor(e, modules) : 0;
  };
  int best = score(*symbol);
  for (int columns = 1; columns <= kMostPdf417Columns; ++columns) {
    SymbolModules tried;
    std::string ignored;
    if (!EncodeSymbol(e.symbology, e.text, SymbolOptions{e.errorCorrection, columns}, &tried, &ignored)) continue;
    // Strictly greater, so a tie keeps the encoder's own choice or else the fewest columns. When
    // nothing fits, the symbol stays as it was and PrepareBarcode reports it.
    if (const int s = score(tried); s > best) {
      best = s;
      *symbol = std::move(tried);
    }
  }
}

// The symbol with its quiet zones is centred in the box, in whole dots per module; a linear symbol's bars
// take the box's height, less a caption's. What does not fit the box or the card is refused: a cut bar code
// would not read.
bool PrepareBarcode(const Element& e, const card::EncoderSettings& encoder, Extent card, const std::string& where,
                    PreparedElement& p, std::string* error) {
  const SymbologyTraits& traits = TraitsOf(e.symbology);
  std::string reason;
  if (!EncodeSymbol(e.symbology, e.text, SymbolOptions{e.errorCorrection}, &p.symbol, &reason)) {
    *error = where + ": " + reason;
    return false;
  }
  if (e.symbology == Symbology::Pdf417) FitPdf417Columns(e, traits, &p.symbol);
  const bool linear = traits.rowModules == 0;
  const Extent modules = SymbolExtent(p.symbol, traits);
  const int across = modules.width, down = modules.height;
  const int module = ModuleFor(e, modules);
  if (!FitsBox(e, modules, module)) {
    const bool wide = module * across > e.width;
    *error = where + ": \"" + e.text + "\" needs " + std::to_string(module * (wide ? across : down)) + " dots " +
             (wide ? "across" : "down") + " with its quiet zones, the box is " +
             std::to_string(wide ? e.width : e.height);
    return false;
  }
  // A 33 by 33 symbol at 6 dots covers 198, so in a box 300 by 200 it starts 51 dots in and 1
  // down.
  const int left = e.x + (e.width - module * across) / 2;
  const int top = linear ? e.y : e.y + (e.height - module * down) / 2;
  const int right = left + module * across;
  const int bottom = linear ? e.y + e.height : top + module * down;
  if (left < 0 || top < 0 || right > card.width || bottom > card.height) {
    *error = where + ": the bar code with its quiet zones covers " + std::to_string(left) + "," + std::to_string(top) +
             " to " + std::to_string(right) + "," + std::to_string(bottom) + ", beyond the card (" +
             std::to_string(card.width) + " x " + std::to_string(card.height) + ")";
    return false;
  }
  p.moduleDots = module;
  p.barsLeft = left + traits.quietLeft * module;
  p.barsTop = top + traits.quietAbove * module;
  p.rowDots = linear ? e.height : traits.rowModules * module;
  if (!e.showText) return true;
  // The caption is drawn as a text run too, so it must not have a form the driver captures.
  if (!PrepareRun(p.symbol.caption, encoder, where, p, error)) return false;
  p.rowDots = e.height - e.size - e.size / 5;
  // At least a third of the box must stay for the bars: in a box 90 high, size 50 leaves 30 and
  // passes, size 51 leaves 29 and is refused.
  if (p.rowDots < e.height / 3) {
    *error = where + ": the caption (size " + std::to_string(e.size) + ") leaves too little height for bars";
    return false;
  }
  return true;
}

bool PrepareMagnetic(const Element& e, const card::EncoderSettings& encoder, const std::string& where,
                     PreparedElement& p, std::string* error) {
  std::string reason;
  if (!CheckTrackData(e.track, e.text, &reason)) {
    *error = where + ": " + reason;
    return false;
  }
  // DriverCapturesRun knows no track form unless both are set.
  if (encoder.present == 0 || encoder.macroProcessing == 0) {
    *error = where + ": magnetic data needs " +
             std::string(encoder.present == 0 ? "a magnetic encoder (encoder.present is 0)"
                                              : "macro processing (encoder.macroProcessing is 0)") +
             "; it would print as text instead";
    return false;
  }
  p.text = MagneticRun(e.track, e.text);
  return true;
}

bool PrepareCommand(const Element& e, const card::EncoderSettings& encoder, const std::string& where,
                    PreparedElement& p, std::string* error) {
  for (const char ch : e.text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\r' || c == 0x1b || c < 0x20 || c > 0x7e) {
      *error = where + ": a command is printable ASCII; ESC and CR are added by the driver";
      return false;
    }
  }
  // 509 characters with ESC, CR and the NUL fill the slot's 512 bytes; 510 are refused.
  if (e.text.size() > kLongestCommand) {
    *error = where + ": a command holds at most " + std::to_string(kLongestCommand) + " characters";
    return false;
  }
  // Unlike track data, commands do not depend on encoder.present.
  if (encoder.macroProcessing == 0) {
    *error = where + ": printer commands need macro processing (encoder.macroProcessing is 0); "
                     "it would print as text instead";
    return false;
  }
  p.text = CommandRun(e.slot, e.text);
  return true;
}

bool PrepareElement(const Element& e, const CardDocument& document, const CardContext& context, PictureCache* cache,
                    PreparedElement& p, std::string* error) {
  // Points into the document, which has to outlive the prepared card with its element lists
  // unchanged.
  p.element = &e;
  const card::EncoderSettings& encoder = context.encoder;
  const std::string where = document.source.string() + ": " + e.where;
  switch (e.kind) {
    case ElementKind::Rect:
    case ElementKind::Ellipse:
    case ElementKind::Line: return true;
    case ElementKind::Text: return PrepareTextElement(e, context, where, p, error);
    case ElementKind::Image: return PreparePicture(e, document, context.card, cache, where, p, error);
    case ElementKind::Barcode: return PrepareBarcode(e, encoder, context.card, where, p, error);
    case ElementKind::Magnetic: return PrepareMagnetic(e, encoder, where, p, error);
    case ElementKind::Command: return PrepareCommand(e, encoder, where, p, error);
  }
  return true;
}

}  // namespace

bool PrepareCard(const CardDocument& document, const card::CardDevmode& record, const TextMeasurer& measurer,
                 PictureCache* cache, PreparedCard* out, std::string* error) {
  // The orientation comes from the job's record, not the document's own field; any value but
  // portrait counts as landscape.
  const Extent extent = record.dm.dmOrientation == kPortrait ? Extent{kCardShort, kCardLong}
                                                             : Extent{kCardLong, kCardShort};
  // Built aside and moved out at the end, so a failure leaves *out untouched; the warnings
  // gathered so far are lost with it.
  PreparedCard card;
  const CardContext context{record.settings.encoder, measurer, extent, &card.warnings};
  for (const Side& side : document.sides) {
    PreparedSide prepared;
    for (const Element& e : side.elements) {
      PreparedElement p;
      if (!PrepareElement(e, document, context, cache, p, error)) return false;
      prepared.elements.push_back(std::move(p));
    }
    card.sides.push_back(std::move(prepared));
  }
  *out = std::move(card);
  return true;
}

}  // namespace cardprint
