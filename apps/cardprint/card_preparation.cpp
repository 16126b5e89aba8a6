#include "card_preparation.h"

#include "captured_runs.h"
#include "code128.h"
#include "common/text_encoding.h"

namespace cardprint {
namespace {

constexpr std::size_t kTrackCapacity[3] = {card::kTrack1Chars, card::kTrack2Chars, card::kTrack3Chars};
// A command slot holds 512 bytes with its NUL; each command adds ESC and CR.
constexpr std::size_t kLongestCommand = 512 - 3;
constexpr int kQuietModules = 10;  // blank space the reader needs on each side of the bars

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

const RgbPicture* PictureCache::Find(const std::string& path) const {
  for (const auto& [name, picture] : pictures)
    if (name == path) return &picture;
  return nullptr;
}

std::u16string MagneticRun(int track, const std::string& data) {
  const char start = track == 1 ? '%' : ';';
  return u"~" + std::u16string(1, static_cast<char16_t>('0' + track)) + std::u16string(1, start) + Ascii16(data) +
         u"?";
}

std::u16string CommandRun(int slot, const std::string& command) {
  return u"~C" + std::u16string(1, static_cast<char16_t>('0' + slot)) + Ascii16(command);
}

bool CheckTrackData(int track, const std::string& data, std::string* error) {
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

bool PrepareText(const Element& e, const card::EncoderSettings& encoder, const std::string& where,
                 PreparedElement& p, std::string* error) {
  return ToUtf16(e.text, &p.text, where, error) && CheckPrintedRun(p.text, e.text, encoder, where, error);
}

// What the elements of a card are prepared with: the encoder the job has, the fonts, the side's size.
struct CardContext {
  const card::EncoderSettings& encoder;
  const TextMeasurer& measurer;
  int cardWidth = kCardLong;
  int cardHeight = kCardShort;
  std::vector<std::string>* warnings = nullptr;
};

bool PrepareTextElement(const Element& e, const CardContext& c, const std::string& where, PreparedElement& p,
                        std::string* error) {
  if (!ToUtf16(e.text, &p.text, where, error) ||
      !LayOutText(e, p.text, c.cardWidth, c.cardHeight, c.measurer, where, &p.layout, error))
    return false;
  for (const TextLine& line : p.layout.lines)
    if (!CheckPrintedRun(line.text, e.text, c.encoder, where, error)) return false;
  const std::u32string missing = c.measurer.CharactersWithoutFont(TextStyle{e.font, e.size, e.bold}, p.text);
  if (!missing.empty())
    c.warnings->push_back(where + ": no installed font has " + CodePointList(missing) +
                          ", which print as empty boxes");
  return true;
}

// A picture is loaded once however many cards show it.
bool PreparePicture(const Element& e, const CardDocument& document, PictureCache* cache, const std::string& where,
                    PreparedElement& p, std::string* error) {
  std::filesystem::path path = e.text;
  if (path.is_relative()) path = document.directory / path;
  const std::string key = path.lexically_normal().string();
  if ((p.picture = cache->Find(key)) != nullptr) return true;
  RgbPicture picture;
  std::string reason;
  if (!LoadPicture(path, &picture, &reason)) {
    // A page given as a picture: the reason names the file already.
    *error = e.wholePage ? reason : where + ": " + reason;
    return false;
  }
  cache->pictures.emplace_back(key, std::move(picture));
  p.picture = &cache->pictures.back().second;
  return true;
}

// The bars fill the box across with their quiet zones; a caption takes its height from the bars.
bool PrepareBarcode(const Element& e, const card::EncoderSettings& encoder, const std::string& where,
                    PreparedElement& p, std::string* error) {
  std::vector<int> symbols;
  std::string reason;
  if (!EncodeCode128(e.text, &symbols, &reason)) {
    *error = where + ": " + reason;
    return false;
  }
  p.barWidths = Code128Widths(symbols);
  const int modules = Code128Modules(p.barWidths) + 2 * kQuietModules;
  p.moduleDots = e.module != 0 ? e.module : e.width / modules;
  if (p.moduleDots < 1 || p.moduleDots * modules > e.width) {
    *error = where + ": \"" + e.text + "\" needs " + std::to_string(modules * std::max(1, e.module)) +
             " dots across with its quiet zones, the box is " + std::to_string(e.width);
    return false;
  }
  p.barsLeft = e.x + (e.width - p.moduleDots * (modules - 2 * kQuietModules)) / 2;
  p.barsHeight = e.height;
  if (!e.showText) return true;
  if (!PrepareText(e, encoder, where, p, error)) return false;
  p.barsHeight = e.height - e.size - e.size / 5;
  if (p.barsHeight < e.height / 3) {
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
  if (e.text.size() > kLongestCommand) {
    *error = where + ": a command holds at most " + std::to_string(kLongestCommand) + " characters";
    return false;
  }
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
  p.element = &e;
  const card::EncoderSettings& encoder = context.encoder;
  const std::string where = document.source.string() + ": " + e.where;
  switch (e.kind) {
    case ElementKind::Rect:
    case ElementKind::Ellipse:
    case ElementKind::Line: return true;
    case ElementKind::Text: return PrepareTextElement(e, context, where, p, error);
    case ElementKind::Image: return PreparePicture(e, document, cache, where, p, error);
    case ElementKind::Barcode: return PrepareBarcode(e, encoder, where, p, error);
    case ElementKind::Magnetic: return PrepareMagnetic(e, encoder, where, p, error);
    case ElementKind::Command: return PrepareCommand(e, encoder, where, p, error);
  }
  return true;
}

}  // namespace

bool PrepareCard(const CardDocument& document, const card::CardDevmode& record, const TextMeasurer& measurer,
                 PictureCache* cache, PreparedCard* out, std::string* error) {
  PreparedCard card;
  const bool portrait = record.dm.dmOrientation == kPortrait;
  const CardContext context{record.settings.encoder, measurer, portrait ? kCardShort : kCardLong,
                         portrait ? kCardLong : kCardShort, &card.warnings};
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
