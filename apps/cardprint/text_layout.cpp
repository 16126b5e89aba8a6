/*
 * Places a text element on a card side and settles the size it is drawn at. LayOutText turns each
 * direction into an Axis, gets the room from it, splits the text into paragraphs and measures them
 * through Try. Text that does not fit is refused, clipped, or tried again at smaller sizes,
 * depending on the element's fit. The same Axis helpers serve width and height, so a change to one
 * of them acts on both directions. Nothing is kept between calls, and the output is written only
 * on success.
 */
#include "text_layout.h"

#include <algorithm>
#include <cstdio>

namespace cardprint {
namespace {

// Serves both directions: Start is left or top, End is right or bottom.
enum class Anchor { Start, Middle, End };

// One direction of the room: the anchor, the box's extent from it (0: to the card's edge) and the card.
struct Axis {
  int anchor = 0;
  int limit = 0;
  int edge = 0;
  Anchor at = Anchor::Start;
};

struct Span {
  long from = 0;
  long to = 0;
};

// Where text may lie along the axis: inside the card and inside the box.
Span Bounds(const Axis& a) {
  // Starts from the whole card and narrows it. With the anchor at 100 in the middle, a limit of 50
  // and an edge of 1000, lo is 75 and the span 75 to 125. The last two steps matter without a
  // limit: text that starts at the anchor cannot use the space before it, nor text that ends there
  // the space after it.
  Span s{0, a.edge};
  if (a.limit > 0) {
    const long lo = a.at == Anchor::Start ? a.anchor : a.at == Anchor::Middle ? a.anchor - a.limit / 2 : a.anchor - a.limit;
    s.from = std::max(s.from, lo);
    s.to = std::min(s.to, lo + a.limit);
  }
  if (a.at == Anchor::Start) s.from = std::max<long>(s.from, a.anchor);
  if (a.at == Anchor::End) s.to = std::min<long>(s.to, a.anchor);
  return s;
}

// The longest extent that stays inside the bounds when placed at the anchor.
long Room(const Axis& a) {
  // Centred text grows equally both ways, so the nearer bound decides: an anchor at 100 within 0
  // to 1000 gives 2 * min(100, 900) = 200. An anchor outside the bounds leaves no room, and
  // negative results are raised to 0.
  const Span s = Bounds(a);
  if (a.anchor < s.from && a.at != Anchor::End) return 0;
  if (a.anchor > s.to && a.at != Anchor::Start) return 0;
  long room = 0;
  switch (a.at) {
    case Anchor::Start: room = s.to - a.anchor; break;
    case Anchor::Middle: room = 2 * std::min(a.anchor - s.from, s.to - a.anchor); break;
    case Anchor::End: room = a.anchor - s.from; break;
  }
  return std::max(0L, room);
}

// The box, rather than the card, is what the text would leave.
bool BoxBounds(const Axis& a) {
  if (a.limit <= 0) return false;
  // Compares the room with and without the limit. For a Start anchor at 900, a limit of 200 and an
  // edge of 1000, both are 100, so the card is what stops the text and the answer is false.
  Axis unbounded = a;
  unbounded.limit = 0;
  return Room(a) < Room(unbounded);
}

// The start of an extent placed at the anchor (halves round as the centred text is drawn).
int StartOf(const Axis& a, int extent) {
  switch (a.at) {
    case Anchor::Start: return a.anchor;
    case Anchor::Middle: return a.anchor - extent / 2;
    case Anchor::End: return a.anchor - extent;
  }
  return a.anchor;
}

// Tests single UTF-16 units. Surrogates (0xD800 to 0xDFFF) lie outside all four ranges, so
// wrapping does not split a surrogate pair.
bool Cjk(char16_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF);
}

std::u16string Trimmed(std::u16string_view line) {
  while (!line.empty() && line.back() == u' ') line.remove_suffix(1);
  return std::u16string(line);
}

// Greedy line breaking at blanks (which the break swallows) and between CJK characters.
std::vector<std::u16string> Wrapped(std::u16string_view paragraph, const TextStyle& style, long width,
                                    const TextMeasurer& measurer) {
  // Each round takes one line off the front. end is at least 1 whenever text is left, so the loop
  // ends even if not a single character fits the width.
  std::vector<std::u16string> lines;
  while (!paragraph.empty()) {
    std::size_t end = paragraph.size();
    if (measurer.Width(style, Trimmed(paragraph)) > width) {
      std::size_t best = 0;
      for (std::size_t i = 1; i < paragraph.size(); ++i) {
        // A break lies before the first character after a run of blanks, so the blanks stay at the
        // end of the earlier line and Trimmed drops them. A line after a break therefore does not
        // begin with a blank.
        const bool breakable = (paragraph[i - 1] == u' ' && paragraph[i] != u' ') ||
                               ((Cjk(paragraph[i]) || Cjk(paragraph[i - 1])) && paragraph[i] != u' ');
        if (!breakable) continue;
        // The first break is taken unmeasured, which is how an overlong word gets a line of its
        // own. In "aa bb cc" with room for "aa bb", the breaks are at 3 and 6; both are accepted
        // and "cc" goes to the next line.
        if (best != 0 && measurer.Width(style, Trimmed(paragraph.substr(0, i))) > width) break;
        best = i;
      }
      if (best != 0) end = best;  // a word wider than the room stays whole: only a smaller size helps
    }
    lines.push_back(Trimmed(paragraph.substr(0, end)));
    paragraph.remove_prefix(end);
  }
  return lines;
}

// Gives at least one entry, even for empty text, and keeps empty ones: "a\n" becomes "a" and "". A
// '\r' before the break is dropped, so CRLF text splits the same way.
std::vector<std::u16string> Paragraphs(const std::u16string& text) {
  std::vector<std::u16string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(u'\n', start);
    std::u16string line = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    out.push_back(std::move(line));
    if (end == std::u16string::npos) return out;
    start = end + 1;
  }
}

// One layout at one size; widths[i] belongs to lines[i].
struct Trial {
  std::vector<std::u16string> lines;
  std::vector<int> widths;
  long widest = 0;
  long height = 0;
  int lineHeight = 0;
};

// Empty paragraphs skip Wrapped, which would return no line for them and so lose their height.
Trial Try(const std::vector<std::u16string>& paragraphs, const TextStyle& style, bool wrap, long width,
          const TextMeasurer& measurer) {
  Trial t;
  for (const std::u16string& paragraph : paragraphs) {
    if (wrap && !paragraph.empty()) {
      for (std::u16string& line : Wrapped(paragraph, style, width, measurer)) t.lines.push_back(std::move(line));
    } else {
      t.lines.push_back(paragraph);
    }
  }
  for (const std::u16string& line : t.lines) {
    t.widths.push_back(line.empty() ? 0 : measurer.Width(style, line));
    t.widest = std::max<long>(t.widest, t.widths.back());
  }
  t.lineHeight = measurer.LineHeight(style);
  t.height = static_cast<long>(t.lines.size()) * t.lineHeight;
  return t;
}

// A long text is shortened for the message, never inside a UTF-8 sequence.
std::string Quoted(const std::string& text) {
  constexpr std::size_t kLongest = 60;
  if (text.size() <= kLongest) return "\"" + text + "\"";
  // Bytes of the form 10xxxxxx continue a UTF-8 sequence, so the cut moves back until it stands
  // before a lead byte. text[end] exists because the text is longer than kLongest.
  std::size_t end = kLongest;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return "\"" + text.substr(0, end) + "...\"";
}

}  // namespace

std::string CodePointList(const std::u32string& characters) {
  std::string out;
  for (const char32_t c : characters) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    out += (out.empty() ? "" : ", ") + std::string(code);
  }
  return out;
}

// With shrink and wrap alike, the size asked for is tried first and smaller ones follow only if
// that overflows; wrapping breaks the lines anew at every size.
bool LayOutText(const Element& e, const std::u16string& text, int cardWidth, int cardHeight,
                const TextMeasurer& measurer, const std::string& where, TextLayout* out, std::string* error) {
  const Axis across{e.x, e.maxWidth, cardWidth,
                    e.align == Align::Left ? Anchor::Start : e.align == Align::Center ? Anchor::Middle : Anchor::End};
  const Axis down{e.y, e.maxHeight, cardHeight,
                  e.verticalAlign == VerticalAlign::Top      ? Anchor::Start
                  : e.verticalAlign == VerticalAlign::Middle ? Anchor::Middle
                                                             : Anchor::End};
  const long roomWidth = Room(across), roomHeight = Room(down);
  const std::vector<std::u16string> paragraphs = Paragraphs(text);
  const bool wrap = e.fit == TextFit::Wrap;
  const auto styleAt = [&](int size) { return TextStyle{e.font, size, e.bold}; };
  const auto fits = [&](const Trial& t) { return t.widest <= roomWidth && t.height <= roomHeight; };

  TextLayout layout;
  layout.size = e.size;
  Trial trial = Try(paragraphs, styleAt(e.size), wrap, roomWidth, measurer);
  // Paragraphs turns empty text into one empty line with a height; clearing the trial leaves
  // nothing to place.
  if (text.empty()) trial = Trial{};
  if (!text.empty() && !fits(trial)) {
    const std::string leaves =
        (trial.widest > roomWidth ? BoxBounds(across) : BoxBounds(down)) ? "its box" : "the card";
    if (e.fit == TextFit::None) {
      *error = where + ": " + Quoted(e.text) + " is " + std::to_string(trial.widest) + " by " +
               std::to_string(trial.height) + " dots at size " + std::to_string(e.size) + " and would leave " +
               leaves + " (room " + std::to_string(roomWidth) + " by " + std::to_string(roomHeight) +
               "); set \"fit\" to \"shrink\", \"wrap\" or \"clip\", or give it a smaller size";
      return false;
    }
    if (e.fit == TextFit::Shrink || e.fit == TextFit::Wrap) {
      // The largest size that fits, between the smallest allowed and the size asked for.
      const int smallest = std::min(e.size, std::max(kSmallestShrunkSize, e.size / 4));
      // For size 40 the smallest is max(8, 10) = 10, for 20 it is 8, and for 6 it stays 6. It is
      // tried first because the search below needs a fitting size to start from; when it equals
      // the size asked for, it fails again and returns here.
      Trial best = Try(paragraphs, styleAt(smallest), wrap, roomWidth, measurer);
      if (!fits(best)) {
        *error = where + ": " + Quoted(e.text) + " does not fit its room of " + std::to_string(roomWidth) + " by " +
                 std::to_string(roomHeight) + " dots even at size " + std::to_string(smallest) +
                 ", the smallest it shrinks to from " + std::to_string(e.size) + "; it would leave " + leaves;
        return false;
      }
      // Halves the gap until lo and hi are neighbours: from 10 and 40 it tries 25, then 32 if 25
      // fits. This counts on smaller sizes fitting wherever larger ones do. best moves together
      // with lo, so the lines kept are those measured at the final size.
      int lo = smallest, hi = e.size;  // lo fits, hi does not
      while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        Trial t = Try(paragraphs, styleAt(mid), wrap, roomWidth, measurer);
        if (fits(t)) {
          lo = mid;
          best = std::move(t);
        } else {
          hi = mid;
        }
      }
      layout.size = lo;
      trial = std::move(best);
    } else {
      // Only clip gets here: size and lines stay as asked, and the bounds become the window
      // through which they show.
      const Span x = Bounds(across), y = Bounds(down);
      layout.clip = TextBox{static_cast<int>(x.from), static_cast<int>(y.from), static_cast<int>(x.to),
                            static_cast<int>(y.to)};
    }
  }
  const int top = StartOf(down, static_cast<int>(trial.height));
  // Empty lines are not output, but i still counts them, so the lines below keep their distance.
  // Each line is aligned by its own width, while top comes from the height of the whole block.
  for (std::size_t i = 0; i < trial.lines.size(); ++i) {
    if (trial.lines[i].empty()) continue;
    layout.lines.push_back(TextLine{trial.lines[i], StartOf(across, trial.widths[i]),
                                    top + static_cast<int>(i) * trial.lineHeight});
  }
  *out = std::move(layout);
  return true;
}

}  // namespace cardprint
