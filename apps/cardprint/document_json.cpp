/*
 * Turns a JSON card document into a CardDocument, or a picture file into a document of one page.
 * ParseCardDocument parses the text into a DOM, reads the top-level fields through an
 * ObjectReader, then hands the front and back lists to ReadSide, which calls ReadElement for each
 * entry. An ObjectReader remembers its first failure and the keys it was asked for, so every known
 * field has to be looked up before RejectUnknown is called. The result is built in a local
 * document and moved to the caller only when everything has passed.
 */
#include "document_json.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "bar_symbols.h"
#include "win/gdi.h"

namespace cardprint {
namespace {

using nlohmann::json;

// The DOM builder with exceptions off, keeping where the parser gave up.
class PositionedDomParser : public nlohmann::detail::json_sax_dom_parser<json> {
 public:
  // The false turns exceptions off, so a syntax error arrives at parse_error below instead of
  // being thrown.
  explicit PositionedDomParser(json& root) : json_sax_dom_parser(root, false) {}

  // Hides the base class's handler; sax_parse is a template on the handler's type, so it calls
  // this one without a virtual function. Returning false ends the parse.
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& /*lastToken*/, const Exception& ex) {
    failed = true;
    errorPosition = position;
    reason = ex.what();
    return false;
  }

  bool failed = false;
  std::size_t errorPosition = 0;
  std::string reason;
};

// nlohmann's texts start with "[json.exception...] parse error at line L, column C: "; keep what follows.
std::string ParseReason(const std::string& what) {
  const auto colon = what.find(": ");
  if (what.rfind("[json.exception", 0) == 0 && colon != std::string::npos) return what.substr(colon + 2);
  return what;
}

struct NamedColour {
  std::string_view name;
  Colour colour;
};
// ParseColour compares these exactly, so "Red" is not found.
constexpr std::array<NamedColour, 12> kColourNames{{
    {"black", {0, 0, 0}},
    {"white", {255, 255, 255}},
    {"red", {255, 0, 0}},
    {"green", {0, 128, 0}},
    {"blue", {0, 0, 255}},
    {"yellow", {255, 255, 0}},
    {"cyan", {0, 255, 255}},
    {"magenta", {255, 0, 255}},
    {"gray", {128, 128, 128}},
    {"grey", {128, 128, 128}},
    {"navy", {0, 0, 128}},
    {"orange", {255, 165, 0}},
}};

// The -1 for anything but a hex digit is what ParseColour tests to refuse a colour.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads one JSON object, field by field, and notices fields nobody asked for.
class ObjectReader {
 public:
  // Holds the object by reference and the error by pointer, so both must outlive the reader.
  ObjectReader(const json& object, std::string where, std::string* error)
      : object_(object), where_(std::move(where)), error_(error) {}

  // Only the first failure writes its message; later ones leave it alone. The result is false each
  // time, so callers can return it directly or use it to end a chain of &&.
  bool Fail(const std::string& message) {
    if (ok_) *error_ = where_ + ": " + message;
    ok_ = false;
    return false;
  }
  bool ok() const { return ok_; }
  const std::string& where() const { return where_; }

  // Marks the key as known even when the object lacks it. The pointer returned points into the
  // object itself.
  const json* Find(std::string_view key) {
    used_.insert(std::string(key));
    const auto it = object_.find(key);
    return it == object_.end() ? nullptr : &*it;
  }

  bool Integer(std::string_view key, int* out, bool required, long lo, long hi) {
    const json* value = Find(key);
    // An optional field that is absent leaves *out alone, so the value the caller put there
    // beforehand is the default. The other readers below do the same.
    if (value == nullptr) return required ? Fail("\"" + std::string(key) + "\" is missing") : true;
    // A number written with a fraction is refused even when it is whole, such as 3.0.
    if (!value->is_number_integer()) return Fail("\"" + std::string(key) + "\" must be a whole number");
    // The range is tested before narrowing, so 4294967297 is refused rather than stored as 1.
    const auto number = value->get<long long>();
    if (number < lo || number > hi)
      return Fail("\"" + std::string(key) + "\" is " + std::to_string(number) + ", must be " + std::to_string(lo) +
                  " to " + std::to_string(hi));
    *out = static_cast<int>(number);
    return true;
  }

  bool Text(std::string_view key, std::string* out, bool required) {
    const json* value = Find(key);
    if (value == nullptr) return required ? Fail("\"" + std::string(key) + "\" is missing") : true;
    if (!value->is_string()) return Fail("\"" + std::string(key) + "\" must be a string");
    *out = value->get<std::string>();
    return true;
  }

  bool Boolean(std::string_view key, bool* out) {
    const json* value = Find(key);
    if (value == nullptr) return true;
    if (!value->is_boolean()) return Fail("\"" + std::string(key) + "\" must be true or false");
    *out = value->get<bool>();
    return true;
  }

  // A colour, or "none" (no paint) when allowed.
  bool Paint(std::string_view key, std::optional<Colour>* out, bool allowNone) {
    const json* value = Find(key);
    if (value == nullptr) return true;
    if (!value->is_string()) return Fail("\"" + std::string(key) + "\" must be a colour string");
    const std::string text = value->get<std::string>();
    // Where "none" is not allowed it falls through to ParseColour, which does not know it, and is
    // reported as an unknown colour.
    if (allowNone && text == "none") {
      out->reset();
      return true;
    }
    Colour colour;
    if (!ParseColour(text, &colour))
      return Fail("\"" + std::string(key) + "\": unknown colour \"" + text + "\" (use #RRGGBB, #RGB or a name)");
    *out = colour;
    return true;
  }

  bool RejectUnknown() {
    // The && chains stop asking at the first failure, so fields after it would look unknown; the
    // failure already recorded must win.
    if (!ok_) return false;
    for (const auto& [key, value] : object_.items())
      if (used_.count(key) == 0) return Fail("unknown field \"" + key + "\"");
    return true;
  }

 private:
  const json& object_;
  std::string where_;
  std::string* error_;
  std::set<std::string, std::less<>> used_;
  bool ok_ = true;
};

// Coordinates may lie somewhat outside the card (a shape cut by the edge) but not absurdly far.
constexpr long kCoordinateLimit = 10000;
// A font's face name travels in a LOGFONT, with room for its terminating zero.
constexpr std::size_t kLongestFontName = LF_FACESIZE - 1;
constexpr long kSizeLimit = 10000;

// A {{column}} field: the text takes a value from a data file row.
bool HasField(const std::string& text) {
  // The closing braces must come after the opening ones: "{{name}}" counts, "}} {{" does not.
  const auto open = text.find("{{");
  return open != std::string::npos && text.find("}}", open + 2) != std::string::npos;
}

// Position and size are all required. The position may be negative, but width and height are at
// least 1, so a box is never empty.
bool ReadBox(ObjectReader& r, Element& e) {
  return r.Integer("x", &e.x, true, -kCoordinateLimit, kCoordinateLimit) &&
         r.Integer("y", &e.y, true, -kCoordinateLimit, kCoordinateLimit) &&
         r.Integer("width", &e.width, true, 1, kSizeLimit) && r.Integer("height", &e.height, true, 1, kSizeLimit);
}

// Which symbology and its options; the data itself is checked when the card is prepared, after {{column}}
// fields are filled in.
bool ReadBarcode(ObjectReader& r, Element& e) {
  // An empty level stands for "not given"; an explicit empty string in the document is therefore
  // treated the same way.
  std::string symbology = "code128", level;
  if (!(ReadBox(r, e) && r.Text("data", &e.text, true) && r.Text("symbology", &symbology, false) &&
        r.Integer("module", &e.module, false, 1, 100) && r.Boolean("showText", &e.showText) &&
        r.Integer("size", &e.size, false, 1, 1024) && r.Text("font", &e.font, false) &&
        r.Text("errorCorrection", &level, false)))
    return false;
  // The name must be resolved first, since the checks on showText and errorCorrection depend on
  // the symbology found.
  const SymbologyTraits* traits = FindSymbology(symbology);
  if (traits == nullptr) return r.Fail("symbology \"" + symbology + "\" is not known (" + SymbologyNames() + ")");
  e.symbology = traits->symbology;
  if (e.showText && !traits->caption)
    return r.Fail("\"showText\" does not apply to symbology \"" + symbology + "\": it prints no text");
  if (!level.empty() && e.symbology != Symbology::Qr)
    return r.Fail("\"errorCorrection\" applies to QR codes only");
  // The length is tested before level[0] is looked up, so "LM" is refused rather than read as L.
  if (!level.empty() && (level.size() != 1 || std::string_view("LMQH").find(level[0]) == std::string_view::npos))
    return r.Fail("\"errorCorrection\" is \"" + level + "\", must be L, M, Q or H");
  if (!level.empty()) e.errorCorrection = level[0];
  return true;
}

bool ReadElement(const json& value, const std::string& where, Element* out, std::string* error) {
  if (!value.is_object()) {
    *error = where + ": an element must be an object";
    return false;
  }
  // This reader serves only to get the type; its messages name the place alone, such as
  // "front[2]".
  ObjectReader r(value, where, error);
  std::string type;
  if (!r.Text("type", &type, true)) return false;
  Element e;
  e.where = where + " (" + type + ")";
  // A second reader, whose messages also name the type, such as "front[2] (text)". It has its own
  // set of known keys, so "type" must be marked again or RejectUnknown would refuse it.
  ObjectReader er(value, e.where, error);
  er.Find("type");
  if (type == "rect" || type == "ellipse") {
    e.kind = type == "rect" ? ElementKind::Rect : ElementKind::Ellipse;
    // Black unless the document says otherwise, so a shape given only a stroke is still filled; an
    // outline alone needs "fill": "none".
    e.fill = Colour{0, 0, 0};
    // The value of the chain is dropped on purpose: a failure stays recorded in er and comes out
    // at RejectUnknown below. The other branches rely on this too.
    ReadBox(er, e) && er.Paint("fill", &e.fill, true) && er.Paint("stroke", &e.stroke, true) &&
        er.Integer("strokeWidth", &e.strokeWidth, false, 1, 500);
    if (er.ok() && !e.fill && !e.stroke) er.Fail("neither \"fill\" nor \"stroke\": nothing would be drawn");
  } else if (type == "line") {
    e.kind = ElementKind::Line;
    e.stroke = Colour{0, 0, 0};
    // The first end goes into x and y, the second into x2 and y2. The field "width" is the
    // thickness here, not the extent of a box.
    er.Integer("x1", &e.x, true, -kCoordinateLimit, kCoordinateLimit) &&
        er.Integer("y1", &e.y, true, -kCoordinateLimit, kCoordinateLimit) &&
        er.Integer("x2", &e.x2, true, -kCoordinateLimit, kCoordinateLimit) &&
        er.Integer("y2", &e.y2, true, -kCoordinateLimit, kCoordinateLimit) && er.Paint("color", &e.stroke, false) &&
        er.Integer("width", &e.strokeWidth, false, 1, 500);
  } else if (type == "text") {
    e.kind = ElementKind::Text;
    // Optional only because Paint takes one. With "none" not allowed Paint never empties it, so it
    // can be dereferenced below.
    std::optional<Colour> colour = Colour{0, 0, 0};
    std::string align = "left", valign = "top", fit;
    er.Integer("x", &e.x, true, -kCoordinateLimit, kCoordinateLimit) &&
        er.Integer("y", &e.y, true, -kCoordinateLimit, kCoordinateLimit) && er.Text("text", &e.text, true) &&
        er.Text("font", &e.font, false) && er.Integer("size", &e.size, false, 1, 1024) &&
        er.Boolean("bold", &e.bold) && er.Paint("color", &colour, false) && er.Text("align", &align, false) &&
        er.Text("valign", &valign, false) && er.Integer("maxWidth", &e.maxWidth, false, 1, kSizeLimit) &&
        er.Integer("maxHeight", &e.maxHeight, false, 1, kSizeLimit) && er.Text("fit", &fit, false);
    if (er.ok()) {
      e.colour = *colour;
      if (align == "left") e.align = Align::Left;
      else if (align == "center") e.align = Align::Center;
      else if (align == "right") e.align = Align::Right;
      else er.Fail("\"align\" is \"" + align + "\", must be left, center or right");
    }
    if (er.ok()) {
      if (valign == "top") e.verticalAlign = VerticalAlign::Top;
      else if (valign == "middle") e.verticalAlign = VerticalAlign::Middle;
      else if (valign == "bottom") e.verticalAlign = VerticalAlign::Bottom;
      else er.Fail("\"valign\" is \"" + valign + "\", must be top, middle or bottom");
    }
    // Text filled from a data file shrinks unless told otherwise: a long value must not leave the card.
    if (er.ok() && fit.empty()) e.fit = HasField(e.text) ? TextFit::Shrink : TextFit::None;
    else if (er.ok() && fit == "none") e.fit = TextFit::None;
    else if (er.ok() && fit == "shrink") e.fit = TextFit::Shrink;
    else if (er.ok() && fit == "wrap") e.fit = TextFit::Wrap;
    else if (er.ok() && fit == "clip") e.fit = TextFit::Clip;
    else if (er.ok()) er.Fail("\"fit\" is \"" + fit + "\", must be shrink, wrap, clip or none");
    if (er.ok() && e.font.empty()) er.Fail("\"font\" is empty");
    // Checked here so that a name too long for the font structure is refused with a message naming
    // the element.
    if (er.ok() && e.font.size() > kLongestFontName)
      er.Fail("\"font\" is longer than " + std::to_string(kLongestFontName) + " characters");
  } else if (type == "image") {
    e.kind = ElementKind::Image;
    std::string fit = "contain";
    // The path is kept in text as written; the picture is not opened here.
    ReadBox(er, e) && er.Text("path", &e.text, true) && er.Text("fit", &fit, false);
    if (er.ok() && e.text.empty()) er.Fail("\"path\" is empty");
    if (er.ok() && !ParsePictureFit(fit, &e.pictureFit))
      er.Fail("\"fit\" is \"" + fit + "\", must be " + PictureFitChoices());
  } else if (type == "barcode") {
    e.kind = ElementKind::Barcode;
    ReadBarcode(er, e);
  } else if (type == "magnetic") {
    e.kind = ElementKind::Magnetic;
    // Empty data passes here, while an empty command is refused below.
    er.Integer("track", &e.track, true, 1, 3) && er.Text("data", &e.text, true);
  } else if (type == "command") {
    e.kind = ElementKind::Command;
    er.Integer("slot", &e.slot, true, 0, 5) && er.Text("command", &e.text, true);
    if (er.ok() && e.text.empty()) er.Fail("\"command\" is empty");
  } else {
    // Reported through r, because the place held by er would repeat the unknown type in brackets.
    return r.Fail("unknown element type \"" + type +
                  "\" (rect, ellipse, line, text, image, barcode, magnetic, command)");
  }
  // Fails for any fault recorded in the branches above as well as for an unknown field, so *out is
  // written only for a sound element.
  if (!er.RejectUnknown()) return false;
  *out = std::move(e);
  return true;
}

bool ReadSide(const json& value, const std::string& name, Side* out, std::string* error) {
  if (!value.is_array()) {
    *error = "\"" + name + "\" must be a list of elements";
    return false;
  }
  for (std::size_t i = 0; i < value.size(); ++i) {
    Element e;
    // Places count from 0: the first element of the front is "front[0]". On failure the elements
    // read so far stay in *out, and the caller drops them.
    if (!ReadElement(value[i], name + "[" + std::to_string(i) + "]", &e, error)) return false;
    out->elements.push_back(std::move(e));
  }
  return true;
}

std::string SettingText(const json& value) {
  // A string is taken without its JSON quotes, which dump would keep; the whole number 12 becomes
  // "12".
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

}  // namespace

void LineAndColumn(std::string_view text, std::size_t offset, std::size_t* line, std::size_t* column) {
  // An offset past the end counts as the end, so the loop stays inside the text.
  offset = std::min(offset, text.size());
  *line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++*line;
      lineStart = i + 1;
    }
  }
  *column = offset - lineStart + 1;
}

bool ParseColour(std::string_view text, Colour* out) {
  if (!text.empty() && text[0] == '#') {
    const std::string_view hex = text.substr(1);
    // Also guards the array below, which has room for six digits.
    if (hex.size() != 3 && hex.size() != 6) return false;
    int digits[6];
    for (std::size_t i = 0; i < hex.size(); ++i)
      if ((digits[i] = HexDigit(hex[i])) < 0) return false;
    // Times 17 repeats a digit: #F80 gives 255, 136, 0, the same as #FF8800.
    if (hex.size() == 3) {
      *out = {static_cast<std::uint8_t>(digits[0] * 17), static_cast<std::uint8_t>(digits[1] * 17),
              static_cast<std::uint8_t>(digits[2] * 17)};
    } else {
      *out = {static_cast<std::uint8_t>(digits[0] * 16 + digits[1]),
              static_cast<std::uint8_t>(digits[2] * 16 + digits[3]),
              static_cast<std::uint8_t>(digits[4] * 16 + digits[5])};
    }
    return true;
  }
  for (const auto& named : kColourNames) {
    if (named.name == text) {
      *out = named.colour;
      return true;
    }
  }
  return false;
}

bool ParseCardDocument(std::string_view text, const std::filesystem::path& source, CardDocument* out,
                       std::string* error) {
  const std::string name = source.string();
  json root;
  PositionedDomParser sax(root);
  // The result is not needed, as sax.failed tells of a syntax error.
  json::sax_parse(text, &sax);
  if (sax.failed) {
    // The parser reports how many bytes it read; the fault is at the last of them.
    std::size_t line = 0, column = 0;
    // Position 0 is kept as it is, since subtracting 1 would wrap around to a huge offset.
    LineAndColumn(text, sax.errorPosition == 0 ? 0 : sax.errorPosition - 1, &line, &column);
    *error = name + ":" + std::to_string(line) + ":" + std::to_string(column) + ": malformed JSON: " +
             ParseReason(sax.reason);
    return false;
  }
  if (!root.is_object()) {
    *error = name + ": a card document must be a JSON object";
    return false;
  }
  CardDocument doc;
  doc.source = source;
  doc.directory = source.parent_path();
  // Messages from r already begin with the document's name; those from ReadSide begin with the
  // side or element, so the name is put in front of them below.
  std::string inner;
  ObjectReader r(root, name, &inner);
  int copies = 0;
  std::string orientation;
  // Looked up first so that doc.copies is assigned only when the document gives a number.
  if (r.Find("copies") != nullptr) {
    if (!r.Integer("copies", &copies, true, 1, 32767)) {
      *error = inner;
      return false;
    }
    doc.copies = copies;
  }
  if (!r.Text("orientation", &orientation, false)) {
    *error = inner;
    return false;
  }
  if (orientation == "portrait") doc.orientation = kPortrait;
  else if (orientation == "landscape") doc.orientation = kLandscape;
  else if (!orientation.empty()) {
    *error = name + ": \"orientation\" is \"" + orientation + "\", must be portrait or landscape";
    return false;
  }
  if (const json* settings = r.Find("settings")) {
    if (!settings->is_object()) {
      *error = name + ": \"settings\" must be an object of FIELD: VALUE";
      return false;
    }
    // nlohmann's default object type keeps its keys sorted, so settings are added by name, not in
    // the order written.
    for (const auto& [key, value] : settings->items()) {
      if (!value.is_string() && !value.is_number_integer()) {
        *error = name + ": settings \"" + key + "\" must be a number or a string";
        return false;
      }
      doc.settings.emplace_back(key, SettingText(value));
    }
  }
  // Both sides are looked up before RejectUnknown so they count as known fields. Their contents
  // are read after it, so an unknown top-level field is reported before a fault in an element.
  const json* front = r.Find("front");
  const json* back = r.Find("back");
  if (!r.RejectUnknown()) {
    *error = inner;
    return false;
  }
  if (front == nullptr) {
    *error = name + ": \"front\" is missing (the elements of the card's front side)";
    return false;
  }
  Side side;
  if (!ReadSide(*front, "front", &side, &inner)) {
    *error = name + ": " + inner;
    return false;
  }
  doc.sides.push_back(std::move(side));
  // The front is always sides[0]. An empty list for the back still adds a second side; leaving the
  // field out does not.
  if (back != nullptr) {
    Side backSide;
    if (!ReadSide(*back, "back", &backSide, &inner)) {
      *error = name + ": " + inner;
      return false;
    }
    doc.sides.push_back(std::move(backSide));
  }
  *out = std::move(doc);
  return true;
}

bool LoadCardDocument(const std::filesystem::path& path, CardDocument* out, std::string* error) {
  // Binary mode keeps the parser's byte positions in step with the file.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path.string() + ": cannot open the document";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return ParseCardDocument(text.str(), path, out, error);
}

// Judged by the extension alone, in either case: "photo.PNG" passes whatever the file holds.
bool IsPictureFile(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  // The unsigned char matters: tolower is undefined for the negative values a plain char may have.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

CardDocument PictureDocument(const std::filesystem::path& path, PictureFit fit) {
  CardDocument doc;
  doc.source = path;
  doc.directory = path.parent_path();
  Element e;
  e.kind = ElementKind::Image;
  e.where = path.filename().string();
  e.wholePage = true;
  e.pictureFit = fit;
  // Only the file name, since the folder is in doc.directory: "a/b.png" gives the directory "a"
  // and the text "b.png".
  e.text = path.filename().string();
  doc.sides.push_back(Side{{e}});
  return doc;
}

}  // namespace cardprint
