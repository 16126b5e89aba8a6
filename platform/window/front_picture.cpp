// Pictures of what is in front of the person: a dialog's controls drawn from their template rectangles over
// the surface its procedure painted (previews, logos), a sheet as its item list, message boxes and file
// dialogs as small windows.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "host/fontconfig_setup.h"
#include "host/front_end.h"
#include "host/text.h"
#include "platform/window/shown_text.h"
#include "win/dialog.h"

namespace host {
namespace {

// Every picture starts with a title bar of this height; the drawing functions and the height
// calculations both add it.
constexpr int kTitleHeight = 24;
constexpr double kFontSize = 11;

struct Colour {
  double r, g, b;
};
constexpr Colour kFace{0.941, 0.941, 0.941};
constexpr Colour kText{0, 0, 0};
constexpr Colour kGrey{0.43, 0.43, 0.43};
constexpr Colour kFrame{0.48, 0.48, 0.48};
constexpr Colour kWhite{1, 1, 1};
constexpr Colour kTitle{0.16, 0.34, 0.62};
constexpr Colour kSelection{0.0, 0.47, 0.84};

void Use(cairo_t* cr, Colour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// The half pixel puts a line of width 1 exactly on whole pixels: x = 10 and w = 80 give a path
// from 10.5 to 89.5, which covers pixels 10 to 89. The clamp keeps a box of no size from getting a
// negative width.
void Box(cairo_t* cr, double x, double y, double w, double h, Colour fill, Colour border, double line = 1) {
  cairo_rectangle(cr, x + 0.5, y + 0.5, std::max(0.0, w - 1), std::max(0.0, h - 1));
  Use(cr, fill);
  // Keeps the path, so that the border below follows the same rectangle.
  cairo_fill_preserve(cr);
  Use(cr, border);
  cairo_set_line_width(cr, line);
  cairo_stroke(cr);
}

// Like Box but without a fill, so what is already painted inside stays visible.
void Frame(cairo_t* cr, double x, double y, double w, double h, Colour border) {
  cairo_rectangle(cr, x + 0.5, y + 0.5, std::max(0.0, w - 1), std::max(0.0, h - 1));
  Use(cr, border);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

enum class Align { Left, Center, Right };

// One line of text, vertically centred in [y, y + h), clipped to its box.
void Text(cairo_t* cr, const std::string& text, double x, double y, double w, double h, Colour colour,
          Align align = Align::Left, bool bold = false) {
  if (text.empty() || w <= 0) return;
  // The clip has to end with this text; without the save and restore, each call would narrow the
  // area left for all later drawing.
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, kFontSize);
  cairo_text_extents_t extents{};
  cairo_text_extents(cr, text.c_str(), &extents);
  cairo_font_extents_t font{};
  cairo_font_extents(cr, &font);
  double left = x;
  // Text wider than its box gets a start left of x, so the clip cuts it equally at both ends.
  if (align == Align::Center) left = x + (w - extents.x_advance) / 2;
  if (align == Align::Right) left = x + w - extents.x_advance;
  // Centres the font's height, not that of the letters, so neighbouring texts share a baseline
  // whatever they say. With h = 24, ascent 10 and descent 3 the baseline is at 15.5, leaving 5.5
  // above and below.
  const double baseline = y + (h + font.ascent - font.descent) / 2;
  Use(cr, colour);
  cairo_move_to(cr, left, baseline);
  cairo_show_text(cr, text.c_str());
  cairo_restore(cr);
}

// Takes CR LF, a lone CR and a lone LF each as one line end. The text after the last one is added
// too, even when empty: "a\r\n" gives "a" and "", and an empty text gives one empty line.
std::vector<std::string> Lines(const std::u16string& text) {
  std::vector<std::string> lines;
  std::u16string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    if (text[i] == u'\r' || text[i] == u'\n') {
      lines.push_back(window::ShownText(line));
      line.clear();
    } else {
      line.push_back(text[i]);
    }
  }
  lines.push_back(window::ShownText(line));
  return lines;
}

// A static text's lines as the window system lays them out: broken at line ends, and wrapped at blanks to
// the control's width.
std::vector<std::string> Wrapped(cairo_t* cr, const std::u16string& text, double width) {
  // Has to be the same face and size that Text draws with, or the measured widths would not fit
  // the drawn lines.
  cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, kFontSize);
  std::vector<std::string> out;
  for (const std::string& line : Lines(text)) {
    std::string current;
    std::size_t start = 0;
    // The test includes the end position, so an empty line still makes one pass and keeps its
    // place in the output. After the last word start is size + 1, which ends the loop.
    while (start <= line.size()) {
      std::size_t end = line.find(' ', start);
      if (end == std::string::npos) end = line.size();
      const std::string word = line.substr(start, end - start);
      const std::string tried = current.empty() ? word : current + " " + word;
      cairo_text_extents_t e{};
      cairo_text_extents(cr, tried.c_str(), &e);
      // A word too wide on its own is kept whole and left for Text to clip. If "one two" fits but
      // "one two three" does not, the result is "one two" and "three".
      if (e.x_advance > width && !current.empty()) {
        out.push_back(current);
        current = word;
      } else {
        current = tried;
      }
      start = end + 1;
    }
    out.push_back(current);
  }
  return out;
}

void TitleBar(cairo_t* cr, int width, const std::u16string& caption) {
  cairo_rectangle(cr, 0, 0, width, kTitleHeight);
  Use(cr, kTitle);
  cairo_fill(cr);
  // The caption stops at width - 32, clear of the cross, which spans width - 24 to width - 16.
  Text(cr, Utf8(caption), 8, 0, width - 40, kTitleHeight, kWhite, Align::Left, true);
  // The close box.
  const double x = width - 20, y = kTitleHeight / 2.0;
  cairo_set_line_width(cr, 1.5);
  Use(cr, kWhite);
  cairo_move_to(cr, x - 4, y - 4);
  cairo_line_to(cr, x + 4, y + 4);
  cairo_move_to(cr, x + 4, y - 4);
  cairo_line_to(cr, x - 4, y + 4);
  cairo_stroke(cr);
}

// Copies the painted pixels to the origin of the current coordinates, so DialogPicture's shift
// puts them below the title bar. A view whose pixel count does not match its size draws nothing,
// which also keeps the loops below inside the vector.
void Surface(cairo_t* cr, const FrontView& view) {
  if (view.surface.size() != static_cast<std::size_t>(view.width) * static_cast<std::size_t>(view.height)) return;
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, view.width, view.height);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return;
  }
  // cairo requires a flush before its pixels are touched directly, and mark_dirty afterwards so
  // that it notices the change.
  cairo_surface_flush(image);
  unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  for (int y = 0; y < view.height; ++y) {
    // Rows are stride bytes apart, which cairo chooses and which may be more than four bytes a
    // pixel, so each row is found from data anew.
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < view.width; ++x) {
      const COLORREF c = view.surface[static_cast<std::size_t>(y) * static_cast<std::size_t>(view.width) +
                                      static_cast<std::size_t>(x)];
      // A COLORREF has red in its lowest byte, while RGB24 wants it in bits 16 to 23: pure red
      // 0x0000FF becomes 0xFF0000.
      row[x] = (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (static_cast<std::uint32_t>(GetGValue(c)) << 8) |
               GetBValue(c);
    }
  }
  cairo_surface_mark_dirty(image);
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_paint(cr);
  // Drops this function's reference; cr holds its own for as long as the image is its source.
  cairo_surface_destroy(image);
}

// 0 leaves the box empty, 2 fills a square for the undecided state, and any other value draws a
// tick.
void Check(cairo_t* cr, double x, double y, int check, Colour colour) {
  Box(cr, x, y, 13, 13, kWhite, kFrame);
  if (check == 0) return;
  Use(cr, colour);
  if (check == 2) {
    cairo_rectangle(cr, x + 3, y + 3, 7, 7);
    cairo_fill(cr);
    return;
  }
  cairo_set_line_width(cr, 2);
  cairo_move_to(cr, x + 3, y + 6.5);
  cairo_line_to(cr, x + 5.5, y + 9.5);
  cairo_line_to(cr, x + 10, y + 3.5);
  cairo_stroke(cr);
}

void Radio(cairo_t* cr, double x, double y, bool on, Colour colour) {
  // cairo_arc joins itself to a current point by a straight line, and text drawn before leaves
  // such a point, so the path has to start empty.
  cairo_new_path(cr);
  cairo_arc(cr, x + 6.5, y + 6.5, 6, 0, 2 * M_PI);
  Use(cr, kWhite);
  cairo_fill_preserve(cr);
  Use(cr, kFrame);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  if (!on) return;
  cairo_new_path(cr);
  cairo_arc(cr, x + 6.5, y + 6.5, 3, 0, 2 * M_PI);
  Use(cr, colour);
  cairo_fill(cr);
}

// y grows downwards, so d = 1 puts the tip at cy + 2 below its base at cy - 1.5, and d = -1
// mirrors both.
void Arrow(cairo_t* cr, double cx, double cy, bool up, Colour colour) {
  Use(cr, colour);
  const double d = up ? -1 : 1;
  cairo_move_to(cr, cx - 3.5, cy - 1.5 * d);
  cairo_line_to(cr, cx + 3.5, cy - 1.5 * d);
  cairo_line_to(cr, cx, cy + 2 * d);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// Draws one control at its rectangle, in coordinates that start below the title bar. The chain of
// kinds decides the look; a disabled control keeps its shape and gets grey ink.
void Control(cairo_t* cr, const FrontControl& fc) {
  const ControlView& c = fc.control;
  if (!c.visible) return;
  const double x = c.rect.left, y = c.rect.top, w = c.rect.right - c.rect.left, h = c.rect.bottom - c.rect.top;
  const Colour ink = c.enabled ? kText : kGrey;
  const std::string text = window::ShownText(c.text);
  if (c.kind == "static") {
    const Align align = (c.style & 0x3u) == SS_CENTER ? Align::Center : (c.style & 0x3u) == SS_RIGHT ? Align::Right : Align::Left;
    const std::vector<std::string> lines = Wrapped(cr, c.text, w);
    for (std::size_t i = 0; i < lines.size() && 14.0 * static_cast<double>(i) < h; ++i) {
      Text(cr, lines[i], x, y + 14.0 * static_cast<double>(i), w, std::min(h - 14.0 * static_cast<double>(i), 14.0), ink, align);
    }
  } else if (c.kind == "group") {
    // The frame starts 6 lower than the control, so that its top edge runs through the middle of
    // the 13 high caption.
    Frame(cr, x, y + 6, w, h - 6, kFrame);
    cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kFontSize);
    cairo_text_extents_t e{};
    cairo_text_extents(cr, text.c_str(), &e);
    if (!text.empty()) {
      // Paints over the frame behind the caption, with 3 to spare on either side of the text. It
      // has to come after the frame and before the text.
      cairo_rectangle(cr, x + 6, y, e.x_advance + 6, 13);
      Use(cr, kFace);
      cairo_fill(cr);
      Text(cr, text, x + 9, y, w - 12, 13, ink);
    }
  } else if (c.kind == "button" || c.kind == "defbutton") {
    Box(cr, x, y, w, h, {0.88, 0.88, 0.88}, c.kind == "defbutton" && c.enabled ? kSelection : kFrame,
        c.kind == "defbutton" ? 2 : 1);
    Text(cr, text, x + 2, y, w - 4, h, ink, Align::Center);
  } else if (c.kind == "checkbox") {
    Check(cr, x, y + (h - 13) / 2, c.check, ink);
    Text(cr, text, x + 18, y, w - 18, h, ink);
  } else if (c.kind == "radio") {
    Radio(cr, x, y + (h - 13) / 2, c.check == 1, ink);
    Text(cr, text, x + 18, y, w - 18, h, ink);
  } else if (c.kind == "edit") {
    Box(cr, x, y, w, h, c.enabled && !c.readOnly ? kWhite : kFace, kFrame);
    if ((c.style & ES_MULTILINE) != 0) {
      const std::vector<std::string> lines = Lines(c.text);
      for (std::size_t i = 0; i < lines.size() && 3 + 14.0 * static_cast<double>(i) < h; ++i) {
        Text(cr, lines[i], x + 3, y + 2 + 14.0 * static_cast<double>(i), w - 6, 14, ink);
      }
    } else {
      Text(cr, text, x + 3, y, w - 6, h, ink);
    }
  } else if (c.kind == "combo") {
    // A drop-down list shows its edit part; the template's height includes the list when open.
    const double boxHeight = std::min(h, 22.0);
    Box(cr, x, y, w, boxHeight, c.enabled ? kWhite : kFace, kFrame);
    // A selection of -1, or one past the entries, leaves the box blank.
    const bool selected = c.selection >= 0 && c.selection < static_cast<int>(c.entries.size());
    if (selected) Text(cr, window::ShownText(c.entries[static_cast<std::size_t>(c.selection)]), x + 3, y, w - 22, boxHeight, ink);
    Arrow(cr, x + w - 9, y + boxHeight / 2, false, ink);
  } else if (c.kind == "list") {
    Box(cr, x, y, w, h, c.enabled ? kWhite : kFace, kFrame);
    // Only rows that fit completely are drawn: with h = 50 the tests give 17, 32 and 47, so three
    // rows appear and the fourth, at 62, does not.
    for (std::size_t i = 0; i < c.entries.size() && 2 + 15.0 * static_cast<double>(i + 1) <= h; ++i) {
      const double top = y + 1 + 15.0 * static_cast<double>(i);
      const bool selected = static_cast<int>(i) == c.selection;
      if (selected) {
        cairo_rectangle(cr, x + 1, top, w - 2, 15);
        Use(cr, c.enabled ? kSelection : kGrey);
        cairo_fill(cr);
      }
      Text(cr, window::ShownText(c.entries[i]), x + 3, top, w - 6, 15, selected ? kWhite : ink);
    }
  } else if (c.kind == "trackbar") {
    const bool vertical = (c.style & TBS_VERT) != 0;
    // The limits may come in either order. When they are equal, t is 0, which avoids a division by
    // zero.
    const int low = std::min(c.minimum, c.maximum), high = std::max(c.minimum, c.maximum);
    const double t = high > low ? static_cast<double>(c.position - low) / (high - low) : 0;
    if (vertical) {
      Box(cr, x + w / 2 - 2, y + 6, 4, h - 12, kWhite, kFrame);
      Box(cr, x + w / 2 - 8, y + 6 + t * (h - 12) - 4, 16, 8, c.enabled ? kSelection : kGrey, kFrame);
    } else {
      Box(cr, x + 6, y + h / 2 - 2, w - 12, 4, kWhite, kFrame);
      // The thumb is 8 wide and centred on its point of the groove. With w = 112 and the position
      // halfway, t = 0.5 puts its left edge at x + 52 and its middle at x + 56.
      Box(cr, x + 6 + t * (w - 12) - 4, y + h / 2 - 8, 8, 16, c.enabled ? kSelection : kGrey, kFrame);
    }
  } else if (c.kind == "updown") {
    Box(cr, x, y, w, h / 2, {0.88, 0.88, 0.88}, kFrame);
    Box(cr, x, y + h / 2, w, h - h / 2, {0.88, 0.88, 0.88}, kFrame);
    Arrow(cr, x + w / 2, y + h / 4, true, ink);
    Arrow(cr, x + w / 2, y + h * 3 / 4, false, ink);
  } else {
    // A kind not handled above still shows its outline and text, so it does not vanish from the
    // picture.
    Frame(cr, x, y, w, h, kFrame);
    Text(cr, text, x + 2, y, w - 4, h, ink);
  }
}

// The order matters: the face colour first, then what the procedure painted, then the controls in
// the order of the view, so later ones cover earlier ones.
void DialogPicture(cairo_t* cr, const FrontView& view) {
  cairo_save(cr);
  cairo_translate(cr, 0, kTitleHeight);
  cairo_rectangle(cr, 0, 0, view.width, view.height);
  Use(cr, kFace);
  cairo_fill(cr);
  Surface(cr, view);
  for (const FrontControl& fc : view.controls) Control(cr, fc);
  cairo_restore(cr);
}

constexpr int kSheetWidth = 560;
constexpr int kRow = 24;

// For the kinds that hold a number, selection is the value itself; for the others it is an index
// into options, and one out of range gives an empty text.
std::string ItemValue(const SheetItemView& item) {
  if (item.kind == "updown" || item.kind == "trackbar" || item.kind == "scrollbar") return std::to_string(item.selection);
  if (item.selection >= 0 && item.selection < static_cast<int>(item.options.size())) {
    return window::ShownText(item.options[static_cast<std::size_t>(item.selection)].text);
  }
  return "";
}

void SheetPicture(cairo_t* cr, const FrontView& view) {
  // Counts the rows drawn, not the items, so hidden items leave no gap. The number printed beside
  // a row is the item's own index and may therefore skip.
  int row = 0;
  for (const SheetItemView& item : view.items) {
    if (item.hidden) continue;
    const double y = kTitleHeight + 8 + row * kRow;
    ++row;
    const Colour ink = item.enabled ? kText : kGrey;
    const double indent = 12 + item.level * 18;
    Text(cr, std::to_string(item.index), 4, y, 20, kRow, kGrey, Align::Right);
    // The width shrinks by as much as the indent moves the start, so a name at any level ends at
    // 278, before the value column at 290.
    Text(cr, window::ShownText(item.name), 28 + indent, y, 250 - indent, kRow, ink, Align::Left, item.kind == "header");
    if (item.kind == "header") continue;
    // With an extra button the value box gives up room for it: 290 to 450, then the button from
    // 458 to 540, the same right edge as a value box of 250.
    const double vx = 290, vw = item.extPush.empty() ? 250 : 160;
    if (item.kind == "push") {
      Box(cr, vx, y + 2, 110, kRow - 4, {0.88, 0.88, 0.88}, kFrame);
      Text(cr, "...", vx, y + 2, 110, kRow - 4, ink, Align::Center);
    } else {
      Box(cr, vx, y + 2, vw, kRow - 4, item.enabled ? kWhite : kFace, kFrame);
      Text(cr, ItemValue(item), vx + 4, y + 2, vw - 24, kRow - 4, ink);
      if (item.kind == "updown") {
        Arrow(cr, vx + vw - 9, y + 8, true, ink);
        Arrow(cr, vx + vw - 9, y + kRow - 8, false, ink);
      } else {
        Arrow(cr, vx + vw - 9, y + kRow / 2.0, false, ink);
      }
    }
    if (!item.extPush.empty()) {
      // The extra button looks enabled only if its item is enabled as well.
      const Colour extInk = item.extPushEnabled && item.enabled ? kText : kGrey;
      Box(cr, vx + vw + 8, y + 2, 82, kRow - 4, {0.88, 0.88, 0.88}, kFrame);
      Text(cr, window::ShownText(item.extPush), vx + vw + 8, y + 2, 82, kRow - 4, extInk, Align::Center);
    }
  }
  // The sheet's buttons.
  const double y = kTitleHeight + 16 + row * kRow;
  const char* buttons[] = {"OK", "Cancel", "Apply"};
  for (int i = 0; i < 3; ++i) {
    // The three buttons start at 290, 380 and 470.
    const double x = kSheetWidth - 3 * 90 + i * 90;
    Box(cr, x, y, 80, 24, {0.88, 0.88, 0.88}, i == 0 ? kSelection : kFrame, i == 0 ? 2 : 1);
    Text(cr, buttons[i], x, y, 80, 24, kText, Align::Center);
  }
}

// Has to agree with the layout in SheetPicture. Five visible rows give 196: the buttons start at
// 160, end at 184, and 12 remain below them.
int SheetHeight(const FrontView& view) {
  int rows = 0;
  for (const SheetItemView& item : view.items) rows += item.hidden ? 0 : 1;
  return kTitleHeight + 16 + rows * kRow + 24 + 12;
}

// Draws a message text or the file fields from the top down, moving y along, then the buttons
// below. BoxHeight has to leave room for the same steps.
void BoxPicture(cairo_t* cr, const FrontView& view, int width) {
  const std::vector<std::string> lines = view.kind == FrontKind::MessageBox ? Lines(view.text) : std::vector<std::string>{};
  double y = kTitleHeight + 14;
  if (view.kind == FrontKind::MessageBox) {
    for (const std::string& line : lines) {
      Text(cr, line, 16, y, width - 32, 16, kText);
      y += 16;
    }
  } else {
    Text(cr, "File name:", 16, y, 80, 22, kText);
    Box(cr, 96, y, width - 112, 22, kWhite, kFrame);
    Text(cr, Utf8(view.file.initialFile), 100, y, width - 120, 22, kText);
    y += 30;
    std::string filters;
    for (const auto& filter : view.file.filters) filters += (filters.empty() ? "" : ", ") + Utf8(filter.first);
    Text(cr, "Files of type: " + filters, 16, y, width - 32, 16, kText);
    y += 16;
  }
  y += 14;
  std::vector<std::string> names;
  if (view.kind == FrontKind::MessageBox) {
    for (int button : view.buttons) names.push_back(AnswerName(button));
  } else {
    names = {"Open", "Cancel"};
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Counts from the right edge, so the last button stays in place however many there are: at
    // width 420, two buttons start at 240 and 330, three at 150, 240 and 330.
    const double x = width - static_cast<double>(names.size() - i) * 90;
    // names was filled in the order of view.buttons, so the same i fits both. A file dialog's
    // default is Open, its first button.
    const bool isDefault = view.kind == FrontKind::MessageBox ? view.buttons[i] == view.defaultButton : i == 0;
    Box(cr, x, y, 80, 24, {0.88, 0.88, 0.88}, isDefault ? kSelection : kFrame, isDefault ? 2 : 1);
    Text(cr, names[i], x, y, 80, 24, kText, Align::Center);
  }
}

// Two lines of message give 122: the buttons start at 84, end at 108, and 14 remain. A file dialog
// counts as three lines plus 14 more for its taller name field.
int BoxHeight(const FrontView& view) {
  const int lines = view.kind == FrontKind::MessageBox ? static_cast<int>(Lines(view.text).size()) : 3;
  return kTitleHeight + 14 + lines * 16 + 14 + 24 + 14 + (view.kind == FrontKind::FileDialog ? 14 : 0);
}

// cairo hands over the PNG in pieces, so each call appends to what is there.
cairo_status_t Collect(void* closure, const unsigned char* data, unsigned int length) {
  auto* png = static_cast<std::vector<unsigned char>*>(closure);
  png->insert(png->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// The PNG file of the surface, which it takes and destroys (empty when it cannot be written).
std::vector<unsigned char> PngOf(cairo_surface_t* surface) {
  std::vector<unsigned char> png;
  // A failed write may already have delivered some pieces; clearing them lets callers take an
  // empty result as the sign of failure.
  if (cairo_surface_write_to_png_stream(surface, Collect, &png) != CAIRO_STATUS_SUCCESS) png.clear();
  cairo_surface_destroy(surface);
  return png;
}

}  // namespace

// The size is settled first, because the surface cannot grow later. If cairo cannot create it, the
// drawing calls have no effect and the PNG comes back empty.
std::vector<unsigned char> FrontPicture(const FrontView& view) {
  int width = 0, height = 0;
  switch (view.kind) {
    case FrontKind::Dialog:
      // A very small dialog still gets a picture wide enough for a title bar.
      width = std::max(view.width, 120);
      height = std::max(view.height, 40) + kTitleHeight;
      break;
    case FrontKind::Sheet:
      width = kSheetWidth;
      height = SheetHeight(view);
      break;
    case FrontKind::MessageBox:
    case FrontKind::FileDialog:
      width = 420;
      height = BoxHeight(view);
      break;
  }
  // cairo's text asks fontconfig, which must be set up the quiet way first.
  InitFontconfig();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  // A new RGB24 surface is black, so the whole of it is painted before anything else, including
  // what lies outside a small dialog.
  Use(cr, kFace);
  cairo_paint(cr);
  TitleBar(cr, width, view.caption);
  if (view.kind == FrontKind::Dialog) DialogPicture(cr, view);
  if (view.kind == FrontKind::Sheet) SheetPicture(cr, view);
  if (view.kind == FrontKind::MessageBox || view.kind == FrontKind::FileDialog) BoxPicture(cr, view, width);
  cairo_destroy(cr);
  return PngOf(surface);
}

// Just the pixels the dialog's procedure painted, at their own size, with no title bar or
// controls. Empty for the other kinds and when there are no matching pixels.
std::vector<unsigned char> SurfacePicture(const FrontView& view) {
  if (view.kind != FrontKind::Dialog || view.width <= 0 || view.height <= 0 ||
      view.surface.size() != static_cast<std::size_t>(view.width) * static_cast<std::size_t>(view.height)) {
    return {};
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, view.width, view.height);
  cairo_t* cr = cairo_create(surface);
  Surface(cr, view);
  cairo_destroy(cr);
  return PngOf(surface);
}

// error may be null. Its message tells a picture that could not be drawn from a file that could
// not be written.
bool SaveFrontPicture(const FrontView& view, const std::string& path, std::string* error) {
  const std::vector<unsigned char> png = FrontPicture(view);
  std::ofstream out(path, std::ios::binary);
  if (!png.empty() && out) out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  if (png.empty() || !out) {
    if (error != nullptr) *error = "the picture \"" + path + "\" cannot be written" + (png.empty() ? " (it could not be drawn)" : "");
    return false;
  }
  return true;
}

PictureOutput::PictureOutput(std::string folder) : folder_(std::move(folder)) {}

void PictureOutput::Show(const FrontView& view) {
  const char* kind = view.kind == FrontKind::Sheet        ? "sheet"
                     : view.kind == FrontKind::Dialog     ? "dialog"
                     : view.kind == FrontKind::MessageBox ? "box"
                                                          : "file";
  // The caption, made safe as a file name.
  std::string slug;
  // Each run of other characters becomes one dash, with none at the start: "Page Setup..." ends as
  // page-setup once the trailing dash is removed. A character outside ASCII is several bytes here,
  // all part of such a run.
  for (char c : window::ShownText(view.caption)) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (plain) {
      slug.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
    } else if (!slug.empty() && slug.back() != '-') {
      slug.push_back('-');
    }
    if (slug.size() >= 40) break;
  }
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  char number[16];
  // Counts every showing, even one whose file fails, so the numbers keep the order of events. A
  // third showing, of a sheet with that caption, becomes 003-sheet-page-setup.png.
  std::snprintf(number, sizeof number, "%03d", ++count_);
  const std::string path = folder_ + "/" + number + "-" + kind + (slug.empty() ? "" : "-" + slug) + ".png";
  std::string error;
  if (SaveFrontPicture(view, path, &error)) {
    saved_.push_back(path);
  } else if (error_.empty()) {
    error_ = error;
  }
}

}  // namespace host
