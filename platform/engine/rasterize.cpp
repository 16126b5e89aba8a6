/*
 * Turns paths into Coverage for filling and stroking, with no partly covered dots. FillCoverage
 * and the wide pens of StrokeCoverage clip the limit to PathBox, then give CoverageOf a callback
 * that replays the path through AddPath into cairo, after WithinCairoReach has passed it. Cosmetic
 * lines do without cairo: FlatFigures makes dot polylines, Segment cuts each piece to the box and
 * Bresenham steps it, while one Style carries the dash state from piece to piece. When a coverage
 * call returns false the last error is set and the coverage must not be read.
 */
#include "platform/engine/rasterize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "win/errors.h"
#include "win/last_error.h"

namespace engine {
namespace {

// Device points name dot centres; cairo samples at (i + 0.5). The small pull to the upper left
// decides dots whose centre lies exactly on an edge: left and top edges take them, right and
// bottom edges do not.
constexpr double kCentre = 0.5 - 1.0 / 256.0;

// FIX counts sixteenths of a dot, so 40 becomes 2.5.
double FixToDots(FIX v) { return static_cast<double>(v) / 16.0; }

// A record without PD_BEGINSUBPATH carries on from cairo's current point, so order matters. With
// kCentre as offset, edges at 10 and 20 land near 10.496 and 20.496; the samples 10.5 to 19.5 lie
// between them, so dots 10 to 19 are covered.
void AddPath(cairo_t* cr, const Path& path, double offset) {
  for (const PathRecord& r : path.records) {
    size_t i = 0;
    if ((r.flags & PD_BEGINSUBPATH) != 0 && !r.points.empty()) {
      cairo_move_to(cr, FixToDots(r.points[0].x) + offset, FixToDots(r.points[0].y) + offset);
      i = 1;
    }
    if ((r.flags & PD_BEZIERS) != 0) {
      // Curves take points in threes, two controls and an end: an opening record of 4 points
      // spends one on the move and yields one curve.
      for (; i + 2 < r.points.size(); i += 3) {
        cairo_curve_to(cr, FixToDots(r.points[i].x) + offset, FixToDots(r.points[i].y) + offset,
                       FixToDots(r.points[i + 1].x) + offset, FixToDots(r.points[i + 1].y) + offset,
                       FixToDots(r.points[i + 2].x) + offset, FixToDots(r.points[i + 2].y) + offset);
      }
    } else {
      for (; i < r.points.size(); ++i) {
        cairo_line_to(cr, FixToDots(r.points[i].x) + offset, FixToDots(r.points[i].y) + offset);
      }
    }
    if ((r.flags & PD_ENDSUBPATH) != 0 && (r.flags & PD_CLOSEFIGURE) != 0) cairo_close_path(cr);
  }
}

void SetDot(Coverage* c, LONG x, LONG y) {
  if (x < c->box.left || x >= c->box.right || y < c->box.top || y >= c->box.bottom) return;
  c->on[static_cast<size_t>(y - c->box.top) * static_cast<size_t>(c->box.right - c->box.left) +
        static_cast<size_t>(x - c->box.left)] = 1;
}

// Dashes of a cosmetic style: alternating on and off runs in dots, repeating.
struct Style {
  // Roles alternate per run, so an odd count swaps them on each repeat: {3} means three dots on,
  // then three off.
  std::vector<LONG> runs;
  size_t index = 0;
  LONG left = 0;
  bool on = true;

  // Answers for this dot, then advances; no runs means solid. Runs {2, 1} starting on give on, on,
  // off. left must hold runs[0] before the first call.
  bool Step() {
    if (runs.empty()) return true;
    bool now = on;
    if (--left <= 0) {
      index = (index + 1) % runs.size();
      left = std::max<LONG>(1, runs[index]);
      on = !on;
    }
    return now;
  }
};

// Both axes may step after one dot, which makes the diagonal moves. From (0,0) to (3,1) it sets
// (0,0), (1,0) and (2,1); equal ends set nothing.
void Bresenham(Coverage* c, LONG x0, LONG y0, LONG x1, LONG y1, Style* style) {
  LONG dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  LONG sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  LONG err = dx + dy;
  LONG x = x0, y = y0;
  while (x != x1 || y != y1) {  // the last dot belongs to the next segment, or to nobody
    if (style->Step()) SetDot(c, x, y);
    LONG e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// Steps a segment, first cut to the coverage box (with a dot of margin) so far-off lines cost
// nothing; the dots inside stay those of the whole segment up to rounding.
void Segment(Coverage* c, LONG x0, LONG y0, LONG x1, LONG y1, Style* style) {
  RECTL box{c->box.left - 1, c->box.top - 1, c->box.right + 1, c->box.bottom + 1};
  auto inside = [&](LONG x, LONG y) { return x >= box.left && x < box.right && y >= box.top && y < box.bottom; };
  if (inside(x0, y0) && inside(x1, y1)) {
    Bresenham(c, x0, y0, x1, y1, style);
    return;
  }
  double dx = static_cast<double>(x1) - x0, dy = static_cast<double>(y1) - y0;
  // The part kept runs from t0 to t1. For a box from -1 to 11 and a level line from x = -100 to
  // 100, the left side raises t0 to 0.495 and the right lowers t1 to 0.55, so stepping goes from
  // -1 to 10.
  double t0 = 0.0, t1 = 1.0;
  auto cut = [&](double p, double q) {  // Liang-Barsky: keep where p * t <= q
    // Parallel to this side: the segment is wholly kept or wholly lost, and q / p would divide by
    // zero.
    if (p == 0.0) return q >= 0.0;
    double r = q / p;
    if (p < 0.0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
    return true;
  };
  if (!cut(-dx, x0 - static_cast<double>(box.left)) || !cut(dx, box.right - 1.0 - x0) ||
      !cut(-dy, y0 - static_cast<double>(box.top)) || !cut(dy, box.bottom - 1.0 - y0) || t0 > t1) {
    return;
  }
  LONG sx = std::lround(x0 + t0 * dx), sy = std::lround(y0 + t0 * dy);
  LONG ex = std::lround(x0 + t1 * dx), ey = std::lround(y0 + t1 * dy);
  Bresenham(c, sx, sy, ex, ey, style);
  if (t1 < 1.0 && style->Step()) SetDot(c, ex, ey);  // the cut end is not the segment's last dot
}

struct DotPoint {
  LONG x;
  LONG y;
};

DotPoint Round(double x, double y) { return DotPoint{static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))}; }

// The figures of a path as dot polylines; closed figures end where they began.
std::vector<std::vector<DotPoint>> FlatFigures(const Path& path) {
  std::vector<std::vector<DotPoint>> figures;
  // The current point and the figure's start stay unrounded, so a curve begins at its true point
  // rather than at the nearest dot.
  double cx = 0, cy = 0, sx = 0, sy = 0;
  for (const PathRecord& r : path.records) {
    size_t i = 0;
    if ((r.flags & PD_BEGINSUBPATH) != 0 || figures.empty()) {
      figures.emplace_back();
      if (!r.points.empty() && (r.flags & PD_BEGINSUBPATH) != 0) {
        cx = sx = FixToDots(r.points[0].x);
        cy = sy = FixToDots(r.points[0].y);
        figures.back().push_back(Round(cx, cy));
        i = 1;
      }
    }
    std::vector<DotPoint>& f = figures.back();
    if ((r.flags & PD_BEZIERS) != 0) {
      for (; i + 2 < r.points.size(); i += 3) {
        double x1 = FixToDots(r.points[i].x), y1 = FixToDots(r.points[i].y);
        double x2 = FixToDots(r.points[i + 1].x), y2 = FixToDots(r.points[i + 1].y);
        double x3 = FixToDots(r.points[i + 2].x), y3 = FixToDots(r.points[i + 2].y);
        double reach = std::hypot(x1 - cx, y1 - cy) + std::hypot(x2 - x1, y2 - y1) + std::hypot(x3 - x2, y3 - y2);
        // About one step per two dots of the control polygon, which is at least as long as the
        // curve: 100 dots give 50 steps. The floor of 1 keeps t defined, the ceiling of 512 bounds
        // the work.
        int steps = static_cast<int>(std::clamp(std::ceil(reach / 2.0), 1.0, 512.0));
        for (int k = 1; k <= steps; ++k) {
          double t = static_cast<double>(k) / steps, u = 1.0 - t;
          double x = u * u * u * cx + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t * x3;
          double y = u * u * u * cy + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t * t * t * y3;
          DotPoint p = Round(x, y);
          if (f.empty() || f.back().x != p.x || f.back().y != p.y) f.push_back(p);
        }
        cx = x3, cy = y3;
      }
    } else {
      for (; i < r.points.size(); ++i) {
        cx = FixToDots(r.points[i].x), cy = FixToDots(r.points[i].y);
        f.push_back(Round(cx, cy));
      }
    }
    if ((r.flags & PD_ENDSUBPATH) != 0 && (r.flags & PD_CLOSEFIGURE) != 0 && !f.empty()) {
      // Repeating the start turns the closing side into an ordinary segment, and the current point
      // returns there as it does after cairo_close_path.
      f.push_back(Round(sx, sy));
      cx = sx, cy = sy;
    }
  }
  return figures;
}

// cairo keeps coordinates in 24.8 fixed point; paths reaching further are refused, not garbled.
constexpr double kCairoReach = 4000000.0;

// Signed 24.8 fixed point ends near 8.39 million, so the limit leaves room for the half-dot offset
// and the shift to the box.
bool WithinCairoReach(const Path& path) {
  for (const PathRecord& r : path.records) {
    for (const POINTFIX& p : r.points) {
      if (std::fabs(FixToDots(p.x)) > kCairoReach || std::fabs(FixToDots(p.y)) > kCairoReach) return false;
    }
  }
  return true;
}

}  // namespace

// The extra 1 on right and bottom makes those sides exclusive: x from 2.5 to 7.25 with margin 1
// gives left 1 and right 10. The clamp keeps the sums within LONG. A path without points gives an
// empty box.
RECTL PathBox(const Path& path, LONG margin) {
  bool any = false;
  double l = 0, t = 0, r = 0, b = 0;
  for (const PathRecord& rec : path.records) {
    for (const POINTFIX& p : rec.points) {
      double x = FixToDots(p.x), y = FixToDots(p.y);
      if (!any) {
        l = r = x;
        t = b = y;
        any = true;
      }
      l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
    }
  }
  if (!any) return RECTL{0, 0, 0, 0};
  auto clampL = [](double v) { return static_cast<LONG>(std::clamp(v, -1.0e9, 1.0e9)); };
  return RECTL{clampL(std::floor(l)) - margin, clampL(std::floor(t)) - margin, clampL(std::ceil(r)) + 1 + margin,
               clampL(std::ceil(b)) + 1 + margin};
}

// An empty limit succeeds with no dots. Otherwise drawing is shifted so that the limit's corner
// becomes dot (0, 0) of the surface. A cairo error raised inside draw stays on the context and is
// picked up by cairo_status afterwards, so the callback need not report failures.
bool CoverageOf(const RECTL& limit, const std::function<void(cairo_t*)>& draw, Coverage* out) {
  out->box = limit;
  out->on.clear();
  if (IsEmpty(limit)) {
    out->box = RECTL{0, 0, 0, 0};
    return true;
  }
  int w = limit.right - limit.left, h = limit.bottom - limit.top;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A1, w, h);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_translate(cr, -static_cast<double>(limit.left), -static_cast<double>(limit.top));
  draw(cr);
  bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  if (ok) {
    out->on.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
      const unsigned char* row = data + static_cast<ptrdiff_t>(y) * stride;
      BYTE* on = out->on.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
      // A word of 32 dots at a time; an empty word leaves its dots clear.
      for (int x0 = 0; x0 < w; x0 += 32) {
        uint32_t word;
        // A1 rows are native 32-bit words, first dot in the lowest bit on little-endian machines:
        // dot 37 is bit 5 of the word at byte 4.
        std::memcpy(&word, row + (x0 / 32) * 4, 4);
        if (word == 0) continue;
        const int end = std::min(w, x0 + 32);
        for (int x = x0; x < end; ++x) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
          on[x] = static_cast<BYTE>((word >> (x - x0)) & 1u);
#else
          on[x] = static_cast<BYTE>((word >> (31 - (x - x0))) & 1u);
#endif
        }
      }
    }
  }
  cairo_surface_destroy(surface);
  if (!ok) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return ok;
}

bool FillCoverage(const Path& path, bool winding, const RECTL& limit, Coverage* out) {
  if (!WithinCairoReach(path)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  RECTL box = Intersect(limit, PathBox(path, 1));
  return CoverageOf(
      box,
      [&](cairo_t* cr) {
        cairo_set_fill_rule(cr, winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        AddPath(cr, path, kCentre);
        cairo_fill(cr);
      },
      out);
}

bool IsCosmetic(const LINEATTRS* attrs) { return attrs == nullptr || (attrs->fl & LA_GEOMETRIC) == 0; }

bool StrokeCoverage(const Path& path, const LINEATTRS& attrs, const RECTL& limit, Coverage* out) {
  if (IsCosmetic(&attrs)) {
    RECTL box = Intersect(limit, PathBox(path, 1));
    out->box = box;
    out->on.assign(IsEmpty(box) ? 0 : static_cast<size_t>(box.right - box.left) * (box.bottom - box.top), 0);
    if (IsEmpty(box)) return true;
    Style style;
    if ((attrs.fl & LA_STYLED) != 0 && attrs.pstyle != nullptr) {
      // Cosmetic runs are whole dots read from l; geometric dashes further down are floats read
      // from e. Each run lasts at least one dot, as in Step.
      for (ULONG i = 0; i < attrs.cstyle; ++i) style.runs.push_back(std::max<LONG>(1, attrs.pstyle[i].l));
      if (!style.runs.empty()) {
        style.on = (attrs.fl & LA_STARTGAP) == 0;
        style.left = style.runs[0];
      }
    }
    // Our own flattening: far-off points would overflow cairo's fixed point.
    for (const std::vector<DotPoint>& figure : FlatFigures(path)) {
      for (size_t i = 1; i < figure.size(); ++i) {
        Segment(out, figure[i - 1].x, figure[i - 1].y, figure[i].x, figure[i].y, &style);
      }
    }
    return true;
  }

  // A thinner pen could pass between dot centres and leave gaps, so one dot is the least width.
  double width = std::max(1.0f, attrs.elWidth.e);
  // A pen wider than the rasteriser's reach is refused like a path beyond it, not garbled.
  if (!WithinCairoReach(path) || width > kCairoReach) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // Joins and caps reach past the points: width 4 with miter limit 10 gives 40 and a margin of 42.
  // The cap holds a huge limit within LONG.
  double reach = std::min(width * std::max(2.0f, attrs.eMiterLimit), 4.0 * kCairoReach);
  LONG margin = static_cast<LONG>(std::ceil(reach)) + 2;
  RECTL box = Intersect(limit, PathBox(path, margin));
  return CoverageOf(
      box,
      [&](cairo_t* cr) {
        cairo_set_line_width(cr, width);
        cairo_set_line_cap(cr, attrs.iEndCap == ENDCAP_SQUARE ? CAIRO_LINE_CAP_SQUARE
                               : attrs.iEndCap == ENDCAP_BUTT ? CAIRO_LINE_CAP_BUTT
                                                              : CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, attrs.iJoin == JOIN_BEVEL  ? CAIRO_LINE_JOIN_BEVEL
                                : attrs.iJoin == JOIN_MITER ? CAIRO_LINE_JOIN_MITER
                                                            : CAIRO_LINE_JOIN_ROUND);
        if (attrs.eMiterLimit >= 1.0f) cairo_set_miter_limit(cr, attrs.eMiterLimit);
        if ((attrs.fl & LA_STYLED) != 0 && attrs.pstyle != nullptr && attrs.cstyle > 0) {
          std::vector<double> dashes;
          // cairo puts the context in error for negative or all-zero dashes, which the minimum
          // rules out.
          for (ULONG i = 0; i < attrs.cstyle; ++i) dashes.push_back(std::max(0.5f, attrs.pstyle[i].e));
          double offset = (attrs.fl & LA_STARTGAP) != 0 ? dashes[0] : 0.0;
          cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), offset);
        }
        AddPath(cr, path, kCentre);
        cairo_stroke(cr);
      },
      out);
}

}  // namespace engine
