/*
 * Puts prepared elements on a GDI page, using positions, sizes and line breaks that the
 * preparation has already settled. DrawSide walks the elements in order and hands each to the
 * routine for its kind, so a later element covers an earlier one where they overlap. Pens, brushes
 * and fonts are selected through Selected, which puts the DC's earlier object back when a routine
 * returns, also on an error. The first drawing routine that reports a failure ends the side with a
 * message, and what was drawn before it stays on the page.
 */
#include "card_drawing.h"

#include "common/text_encoding.h"
#include "picture_drawing.h"
#include "text_measuring.h"

namespace cardprint {
namespace {

COLORREF ToColorref(const Colour& c) { return RGB(c.r, c.g, c.b); }

// One GDI object selected into the DC for the length of a scope; the previous one comes back after.
class Selected {
 public:
  // With owned set the destructor deletes the object, even if selecting it failed. A null object
  // is not selected and leaves ok() false.
  Selected(HDC dc, HGDIOBJ object, bool owned) : dc_(dc), object_(object), owned_(owned) {
    previous_ = object_ != nullptr ? SelectObject(dc_, object_) : nullptr;
  }
  ~Selected() {
    // The old object goes back first, because GDI does not delete a pen or brush that is still
    // selected into a DC.
    if (previous_ != nullptr && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
    if (owned_ && object_ != nullptr) DeleteObject(object_);
  }
  bool ok() const { return object_ != nullptr && previous_ != nullptr && previous_ != HGDI_ERROR; }
  // A copy would restore and delete the same object a second time.
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ object_;
  HGDIOBJ previous_ = nullptr;
  bool owned_;
};

HGDIOBJ PenFor(const std::optional<Colour>& colour, int width) {
  if (!colour) return GetStockObject(NULL_PEN);
  return CreatePen(PS_SOLID, width, ToColorref(*colour));
}

HGDIOBJ BrushFor(const std::optional<Colour>& colour) {
  if (!colour) return GetStockObject(NULL_BRUSH);
  return CreateSolidBrush(ToColorref(*colour));
}

HFONT FontFor(const std::string& family, int size, bool bold) {
  const LOGFONTW font = LogFontFor(TextStyle{family, size, bold});
  return CreateFontIndirectW(&font);
}

bool Fail(const Element& e, const char* call, std::string* error) {
  *error = e.where + ": " + call + " failed";
  return false;
}

bool DrawShape(HDC dc, const Element& e, std::string* error) {
  // Without a colour PenFor and BrushFor give stock objects, which are not ours to delete, so
  // ownership follows the colour.
  Selected pen(dc, PenFor(e.stroke, e.strokeWidth), e.stroke.has_value());
  Selected brush(dc, BrushFor(e.fill), e.fill.has_value());
  if (!pen.ok() || !brush.ok()) return Fail(e, "SelectObject", error);
  // GDI leaves out the right and bottom coordinates: x 10 and width 100 pass 10 and 110, and with
  // a one-dot pen the shape ends at dot 109.
  const BOOL drawn = e.kind == ElementKind::Rect ? Rectangle(dc, e.x, e.y, e.x + e.width, e.y + e.height)
                                                 : Ellipse(dc, e.x, e.y, e.x + e.width, e.y + e.height);
  return drawn ? true : Fail(e, e.kind == ElementKind::Rect ? "Rectangle" : "Ellipse", error);
}

bool DrawLine(HDC dc, const Element& e, std::string* error) {
  Selected pen(dc, PenFor(e.stroke, e.strokeWidth), true);
  if (!pen.ok()) return Fail(e, "SelectObject", error);
  if (!MoveToEx(dc, e.x, e.y, nullptr)) return Fail(e, "MoveToEx", error);
  return LineTo(dc, e.x2, e.y2) ? true : Fail(e, "LineTo", error);
}

// Text whose anchor is the top of the line at x (left), its middle (center) or its end (right).
bool DrawTextRun(HDC dc, const Element& e, const std::u16string& text, int x, int y, Align align,
              const std::string& family, int size, bool bold, const Colour& colour, std::string* error) {
  if (text.empty()) return true;
  Selected font(dc, FontFor(family, size, bold), true);
  if (!font.ok()) return Fail(e, "CreateFontIndirectW", error);
  SetTextColor(dc, ToColorref(colour));
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_TOP | TA_LEFT);
  // The DC keeps left alignment and x is moved instead, by a width measured in the font selected
  // above. Centred text 101 dots wide at x 200 starts at 150.
  if (align != Align::Left) {
    SIZE extent{};
    if (!GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent))
      return Fail(e, "GetTextExtentPoint32W", error);
    x -= align == Align::Center ? extent.cx / 2 : extent.cx;
  }
  return TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size())) ? true : Fail(e, "TextOutW", error);
}

// A text element's lines where its layout put them, cut at the layout's clip when it has one.
bool DrawTextLines(HDC dc, const PreparedElement& p, std::string* error) {
  const Element& e = *p.element;
  if (p.layout.lines.empty()) return true;
  // The layout's size, not the element's, because fitting the text may have made it smaller.
  Selected font(dc, FontFor(e.font, p.layout.size, e.bold), true);
  if (!font.ok()) return Fail(e, "CreateFontIndirectW", error);
  SetTextColor(dc, ToColorref(e.colour));
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_TOP | TA_LEFT);
  for (const TextLine& line : p.layout.lines) {
    const int count = static_cast<int>(line.text.size());
    if (p.layout.clip) {
      const TextBox& c = *p.layout.clip;
      const RECT clip{c.left, c.top, c.right, c.bottom};
      if (!ExtTextOutW(dc, line.x, line.y, ETO_CLIPPED, &clip, line.text.c_str(), count, nullptr))
        return Fail(e, "ExtTextOutW", error);
    } else if (!TextOutW(dc, line.x, line.y, line.text.c_str(), count)) {
      return Fail(e, "TextOutW", error);
    }
  }
  return true;
}

bool DrawPicture(HDC dc, const PreparedElement& p, std::string* error) {
  const Element& e = *p.element;
  int x = e.x, y = e.y, width = e.width, height = e.height;
  if (e.wholePage) {
    x = 0;
    y = 0;
    width = GetDeviceCaps(dc, HORZRES);
    height = GetDeviceCaps(dc, VERTRES);
  }
  // The picture was read already cut to the box for cover, so only contain leaves bars of the box blank.
  const RgbPicture& picture = *p.picture;
  const PictureFit fit = e.pictureFit == PictureFit::Contain ? PictureFit::Contain : PictureFit::Stretch;
  const DotRect shown = LayOutPicture(fit, picture.width, picture.height, width, height).shown;
  // The layout's rectangle is relative to the box, hence the added corner; the whole picture is
  // the source.
  return StretchPicture(dc, x + shown.x, y + shown.y, shown.width, shown.height, picture.width, picture.height,
                        picture.rgb.data())
             ? true
             : Fail(e, "StretchDIBits", error);
}

// Each run of dark modules in a row as a solid black filled path, whole dots wide and high: the modules
// stay exact, and they reach the black resin panel wherever black text does.
bool DrawBarcode(HDC dc, const PreparedElement& p, std::string* error) {
  const Element& e = *p.element;
  const SymbolModules& symbol = p.symbol;
  {
    // No outline, since a pen would add its own width to the bars and narrow the gaps between
    // them.
    Selected pen(dc, GetStockObject(NULL_PEN), false);
    Selected brush(dc, GetStockObject(BLACK_BRUSH), false);
    if (!pen.ok() || !brush.ok()) return Fail(e, "SelectObject", error);
    for (int row = 0; row < symbol.rows; ++row) {
      const int top = p.barsTop + row * p.rowDots, bottom = top + p.rowDots;
      for (int column = 0; column < symbol.columns;) {
        if (!symbol.Dark(row, column)) {
          ++column;
          continue;
        }
        // end stops at the first light module or the row's end. With dark columns 2 to 4, barsLeft
        // 30 and 3 dots a module, the bar runs from 36 to 45.
        int end = column;
        while (end < symbol.columns && symbol.Dark(row, end)) ++end;
        const int left = p.barsLeft + column * p.moduleDots, right = p.barsLeft + end * p.moduleDots;
        const POINT bar[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
        if (!Polygon(dc, bar, 4)) return Fail(e, "Polygon", error);
        column = end;
      }
    }
  }
  if (p.text.empty()) return true;
  // The gap and size here match what PrepareBarcode took off the bars. A linear symbol in a box
  // 200 high with size 40 has bars of 152, a gap of 8 and 40 for the text.
  return DrawTextRun(dc, e, p.text, e.x + e.width / 2, p.barsTop + p.rowDots + e.size / 5, Align::Center, e.font,
                     e.size, false, Colour{0, 0, 0}, error);
}

// Magnetic data and commands: a plain black run that the driver takes out of the page.
bool DrawCapturedRun(HDC dc, const PreparedElement& p, std::string* error) {
  // The whole run goes out in one text call, because the driver's forms are matched from the start
  // of a run; place and font matter little, since nothing of it is meant to print.
  return DrawTextRun(dc, *p.element, p.text, 0, 0, Align::Left, "DejaVu Sans", 20, false, Colour{0, 0, 0}, error);
}

}  // namespace

bool DrawSide(HDC dc, const PreparedSide& side, std::string* error) {
  for (const PreparedElement& p : side.elements) {
    const Element& e = *p.element;
    bool ok = true;
    switch (e.kind) {
      case ElementKind::Rect:
      case ElementKind::Ellipse: ok = DrawShape(dc, e, error); break;
      case ElementKind::Line: ok = DrawLine(dc, e, error); break;
      case ElementKind::Text: ok = DrawTextLines(dc, p, error); break;
      case ElementKind::Image: ok = DrawPicture(dc, p, error); break;
      case ElementKind::Barcode: ok = DrawBarcode(dc, p, error); break;
      case ElementKind::Magnetic:
      case ElementKind::Command: ok = DrawCapturedRun(dc, p, error); break;
    }
    if (!ok) return false;
  }
  return true;
}

}  // namespace cardprint
