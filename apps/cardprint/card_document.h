// A card document: per side a list of elements in card dots at 300 dpi, in the page's orientation.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "picture_fit.h"

namespace cardprint {

struct Colour {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  bool operator==(const Colour&) const = default;
};

enum class ElementKind { Rect, Ellipse, Line, Text, Image, Barcode, Magnetic, Command };
enum class Align { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };
// What text that does not fit its room does: None refuses it, Shrink makes it smaller, Wrap breaks it
// into lines (and makes them smaller when they still do not fit), Clip cuts it at the room's edges.
enum class TextFit { None, Shrink, Wrap, Clip };
enum class Symbology { Code128, Code39, Ean13, Qr, Pdf417 };

struct Element {
  ElementKind kind = ElementKind::Rect;
  std::string where;  // "front[2]", for messages

  // rect, ellipse, image, barcode: the box; line: from (x, y) to (x2, y2); text: the anchor.
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int x2 = 0;
  int y2 = 0;
  bool wholePage = false;  // image that fills the page whatever its orientation
  PictureFit pictureFit = PictureFit::Contain;  // image: how the picture takes its box

  std::optional<Colour> fill;
  std::optional<Colour> stroke;
  int strokeWidth = 1;

  // text: the text; image: the picture path; barcode, magnetic: the data; command: the command.
  std::string text;
  std::string font = "DejaVu Sans";
  int size = 40;  // character height in dots
  bool bold = false;
  Colour colour;
  Align align = Align::Left;
  VerticalAlign verticalAlign = VerticalAlign::Top;  // text: y is the top, middle or bottom of its lines
  int maxWidth = 0;   // text: the room from the anchor, 0 = to the card's edge
  int maxHeight = 0;
  TextFit fit = TextFit::None;
  bool showText = false;  // barcode: the data printed under the bars
  int module = 0;         // barcode: narrowest bar in dots, 0 = as wide as the box allows
  Symbology symbology = Symbology::Code128;
  char errorCorrection = 'M';  // QR code: L, M, Q or H

  int track = 0;  // magnetic: 1..3
  int slot = 0;   // command: 0..5
};

struct Side {
  std::vector<Element> elements;
};

inline constexpr short kPortrait = 1;
inline constexpr short kLandscape = 2;

struct CardDocument {
  std::filesystem::path source;     // the file it came from
  std::string dataRow;              // "staff.csv:4" when filled from a data file's row, for messages
  std::filesystem::path directory;  // relative picture paths start here
  std::vector<std::pair<std::string, std::string>> settings;  // FIELD=VALUE, in the document's order
  std::optional<int> copies;
  std::optional<short> orientation;
  std::vector<Side> sides;  // front, then back when the card has one
};

inline constexpr int kCardLong = 1024;  // dots along the long edge
inline constexpr int kCardShort = 640;

}  // namespace cardprint
