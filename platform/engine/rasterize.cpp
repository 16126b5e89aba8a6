#include "platform/engine/rasterize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace engine {
namespace {

// Device points name dot centres; cairo samples at (i + 0.5). The small pull to the upper left
// decides dots whose centre lies exactly on an edge: left and top edges take them, right and
// bottom edges do not.
constexpr double kCentre = 0.5 - 1.0 / 256.0;

double FixToDots(FIX v) { return static_cast<double>(v) / 16.0; }

void AddPath(cairo_t* cr, const Path& path, double offset) {
  for (const PathRecord& r : path.records) {
    size_t i = 0;
    if ((r.flags & PD_BEGINSUBPATH) != 0 && !r.points.empty()) {
      cairo_move_to(cr, FixToDots(r.points[0].x) + offset, FixToDots(r.points[0].y) + offset);
      i = 1;
    }
    if ((r.flags & PD_BEZIERS) != 0) {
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
  std::vector<LONG> runs;
  size_t index = 0;
  LONG left = 0;
  bool on = true;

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

}  // namespace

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
      for (int x = 0; x < w; ++x) {
        uint32_t word;
        std::memcpy(&word, row + (x / 32) * 4, 4);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        bool set = (word >> (x % 32)) & 1u;
#else
        bool set = (word >> (31 - x % 32)) & 1u;
#endif
        out->on[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = set ? 1 : 0;
      }
    }
  }
  cairo_surface_destroy(surface);
  return ok;
}

bool FillCoverage(const Path& path, bool winding, const RECTL& limit, Coverage* out) {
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
    // Flatten curves with cairo, then step the segments dot by dot.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A1, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    cairo_set_tolerance(cr, 0.25);
    AddPath(cr, path, 0.0);
    cairo_path_t* flat = cairo_copy_path_flat(cr);
    Style style;
    if ((attrs.fl & LA_STYLED) != 0 && attrs.pstyle != nullptr) {
      for (ULONG i = 0; i < attrs.cstyle; ++i) style.runs.push_back(std::max<LONG>(1, attrs.pstyle[i].l));
      if (!style.runs.empty()) {
        style.on = (attrs.fl & LA_STARTGAP) == 0;
        style.left = style.runs[0];
      }
    }
    LONG cx = 0, cy = 0, sx = 0, sy = 0;
    for (int i = 0; flat != nullptr && i < flat->num_data; i += flat->data[i].header.length) {
      const cairo_path_data_t& d = flat->data[i];
      switch (d.header.type) {
        case CAIRO_PATH_MOVE_TO:
          cx = sx = std::lround(flat->data[i + 1].point.x);
          cy = sy = std::lround(flat->data[i + 1].point.y);
          break;
        case CAIRO_PATH_LINE_TO: {
          LONG nx = std::lround(flat->data[i + 1].point.x), ny = std::lround(flat->data[i + 1].point.y);
          Bresenham(out, cx, cy, nx, ny, &style);
          cx = nx, cy = ny;
          break;
        }
        case CAIRO_PATH_CLOSE_PATH:
          Bresenham(out, cx, cy, sx, sy, &style);
          cx = sx, cy = sy;
          break;
        default:
          break;
      }
    }
    if (flat != nullptr) cairo_path_destroy(flat);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    return true;
  }

  double width = std::max(1.0f, attrs.elWidth.e);
  LONG margin = static_cast<LONG>(std::ceil(width * std::max(2.0f, attrs.eMiterLimit))) + 2;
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
