/*
 * Builds the records behind the objects drivers see and answers the drivers' questions about them.
 * Each record is filled first and then marked live under its kind, which lets later calls get from
 * the public pointer back to the record; freeing marks it dead before the memory goes. Clips and
 * paths hold their own cursor, so an object carries one enumeration at a time: start it, then
 * fetch until FALSE. Colours are kept as 0x00BBGGRR and path points in 28.4 fixed point.
 */
#include "platform/engine/draw_objects.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

#include "platform/engine/live_objects.h"
#include "win/errors.h"
#include "win/last_error.h"

namespace engine {
namespace {

std::atomic<ULONG> nextClipUniq{1};

// Sixteen units make one dot, so 2.5 dots become 40; halves of a unit round away from zero.
FIX ToFix(double dots) { return static_cast<FIX>(std::lround(dots * 16.0)); }

}  // namespace

// ---- clip objects -----------------------------------------------------------------------------

Clip* NewClip(const Region* region, const RECTL& bounds) {
  auto* c = new (std::nothrow) Clip{};
  if (c == nullptr) return nullptr;
  c->obj.iUniq = nextClipUniq++;
  c->obj.iMode = TC_RECTANGLES;
  // A null region means no clipping beyond the call's bounds. A region without rectangles is
  // different: it becomes a DC_RECT clip whose list is empty.
  if (region == nullptr) {
    c->obj.iDComplexity = DC_TRIVIAL;
    c->obj.iFComplexity = FC_RECT;
    c->obj.rclBounds = bounds;
    c->rects = Region{bounds};
  } else {
    // Empty rectangles are dropped before counting, so they cannot make a simple clip look
    // complex. Three real rectangles give DC_COMPLEX with FC_RECT4, five give FC_COMPLEX.
    for (const RECTL& r : *region) {
      if (!IsEmpty(r)) c->rects.push_back(r);
    }
    c->obj.rclBounds = BoundsOf(c->rects);
    bool single = c->rects.size() <= 1;
    c->obj.iDComplexity = single ? DC_RECT : DC_COMPLEX;
    c->obj.iFComplexity = single ? FC_RECT : (c->rects.size() <= 4 ? FC_RECT4 : FC_COMPLEX);
  }
  // Lets ClipEnum work without a preceding ClipEnumStart, in the region's own order.
  c->order = c->rects;
  MarkLive(c, Kind::kClip);
  return c;
}

void FreeClip(Clip* clip) {
  if (clip == nullptr) return;
  MarkDead(clip);
  delete clip;
}

Region ClipRectangles(const CLIPOBJ* pco, SIZEL surface) {
  RECTL all{0, 0, surface.cx, surface.cy};
  if (pco == nullptr) return Region{all};
  const Clip* c = Find<const Clip>(pco, Kind::kClip);
  if (pco->iDComplexity == DC_TRIVIAL) {
    // Ours bound the call that made them, so painting "the clip region" stays within the call;
    // a trivial clip from elsewhere allows the whole surface.
    return c != nullptr ? IntersectRegion(Region{pco->rclBounds}, all) : Region{all};
  }
  // A single rectangle is fully told by its bounds, and for a clip without a record here the
  // bounds are the only shape to go by. Only our own complex clips reach the list below.
  if (pco->iDComplexity == DC_RECT || c == nullptr) return IntersectRegion(Region{pco->rclBounds}, all);
  return IntersectRegion(c->rects, all);
}

ULONG ClipEnumStart(CLIPOBJ* pco, ULONG direction, ULONG limit) {
  Clip* c = Find<Clip>(pco, Kind::kClip);
  if (c == nullptr) return 0;
  // Sorting works on a copy, so the clip's own rectangles keep their order for drawing and for the
  // next enumeration.
  c->order = pco->iDComplexity == DC_RECT ? Region{pco->rclBounds} : c->rects;
  auto down = [](const RECTL& a, const RECTL& b) { return a.top < b.top; };
  switch (direction) {
    case CD_RIGHTDOWN:
      std::stable_sort(c->order.begin(), c->order.end(), [&](const RECTL& a, const RECTL& b) {
        return a.top != b.top ? down(a, b) : a.left < b.left;
      });
      break;
    case CD_LEFTDOWN:
      std::stable_sort(c->order.begin(), c->order.end(), [&](const RECTL& a, const RECTL& b) {
        return a.top != b.top ? down(a, b) : a.left > b.left;
      });
      break;
    case CD_RIGHTUP:
      std::stable_sort(c->order.begin(), c->order.end(), [&](const RECTL& a, const RECTL& b) {
        return a.top != b.top ? a.top > b.top : a.left < b.left;
      });
      break;
    case CD_LEFTUP:
      std::stable_sort(c->order.begin(), c->order.end(), [&](const RECTL& a, const RECTL& b) {
        return a.top != b.top ? a.top > b.top : a.left > b.left;
      });
      break;
    // Any other direction leaves the rectangles in the order they were stored.
    default:
      break;
  }
  c->cursor = 0;
  ULONG count = static_cast<ULONG>(c->order.size());
  // A count above the limit is reported as 0xFFFFFFFF: 7 rectangles with a limit of 5 do so, but
  // ClipEnum still delivers all 7.
  return count <= limit ? count : 0xFFFFFFFFu;
}

BOOL ClipEnum(CLIPOBJ* pco, ULONG cj, ULONG* pv) {
  if (pv == nullptr || cj < sizeof(ENUMRECTS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto* out = reinterpret_cast<ENUMRECTS*>(pv);
  out->c = 0;
  Clip* c = Find<Clip>(pco, Kind::kClip);
  if (c == nullptr) {
    // A clip that is not ours: its bounds are all we know.
    if (pco != nullptr) {
      out->c = 1;
      out->arcl[0] = pco->rclBounds;
    }
    return FALSE;
  }
  // The size check above guarantees room for at least one rectangle, so each call makes progress.
  // A buffer of 100 bytes holds (100 - 4) / 16 = 6.
  size_t room = (cj - offsetof(ENUMRECTS, arcl)) / sizeof(RECTL);
  RECTL* rects = out->arcl;  // the caller's buffer holds room rectangles
  while (out->c < room && c->cursor < c->order.size()) rects[out->c++] = c->order[c->cursor++];
  // TRUE means more rectangles remain. With 10 rectangles and room for 6, the first call gives 6
  // and TRUE, the second 4 and FALSE, so the caller must use the batch before it looks at the
  // result.
  return c->cursor < c->order.size();
}

// ---- paths ------------------------------------------------------------------------------------

Path* NewPath(std::vector<PathRecord> records, FLONG pathFlags) {
  auto* p = new (std::nothrow) Path{};
  if (p == nullptr) return nullptr;
  p->records = std::move(records);
  p->obj.fl = pathFlags;
  ULONG curves = 0;
  for (const PathRecord& r : p->records) {
    size_t n = r.points.size();
    // The first point of a subpath is where the pen starts, not a line. A closed triangle has 3
    // points: 2 lines, plus 1 for the closing edge, makes 3 curves.
    if (r.flags & PD_BEGINSUBPATH) n = n > 0 ? n - 1 : 0;
    curves += static_cast<ULONG>((r.flags & PD_BEZIERS) ? n / 3 : n);
    if ((r.flags & PD_CLOSEFIGURE) != 0) ++curves;
  }
  p->obj.cCurves = curves;
  MarkLive(p, Kind::kPath);
  return p;
}

void FreePath(Path* path) {
  if (path == nullptr) return;
  MarkDead(path);
  delete path;
}

Path* FindPath(PATHOBJ* ppo) { return Find<Path>(ppo, Kind::kPath); }

// Makes one record that holds the whole figure. Without points the result is empty, which NewPath
// accepts as a path of no curves.
std::vector<PathRecord> PolygonRecords(const POINTL* points, size_t count, bool closed) {
  std::vector<PathRecord> out;
  if (points == nullptr || count == 0) return out;
  PathRecord r;
  r.flags = PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_RESETSTYLE | (closed ? PD_CLOSEFIGURE : 0);
  r.points.reserve(count);
  for (size_t i = 0; i < count; ++i) r.points.push_back(POINTFIX{LTOFX(points[i].x), LTOFX(points[i].y)});
  out.push_back(std::move(r));
  return out;
}

std::vector<PathRecord> EllipseRecords(const RECTL& box) {
  // The ellipse through the dots of the box (right and bottom exclusive), as four Bezier quarters.
  double cx = (box.left + box.right - 1) / 2.0;
  double cy = (box.top + box.bottom - 1) / 2.0;
  double rx = (box.right - 1 - box.left) / 2.0;
  double ry = (box.bottom - 1 - box.top) / 2.0;
  // The usual control point distance, as a share of the radius, for a Bezier curve that follows a
  // quarter circle.
  const double k = 0.5522847498;
  // The start point needs its own record because a Bezier record holds only whole triples: two
  // control points and an end point. The quarters then run right, bottom, left, top and back to
  // the right. A box from 0 to 11 has centre 5 and radius 5, so it starts at (10, 5).
  PathRecord start;
  start.flags = PD_BEGINSUBPATH | PD_RESETSTYLE;
  start.points.push_back(POINTFIX{ToFix(cx + rx), ToFix(cy)});
  PathRecord arcs;
  arcs.flags = PD_BEZIERS | PD_ENDSUBPATH | PD_CLOSEFIGURE;
  auto add = [&](double x, double y) { arcs.points.push_back(POINTFIX{ToFix(x), ToFix(y)}); };
  add(cx + rx, cy + k * ry), add(cx + k * rx, cy + ry), add(cx, cy + ry);
  add(cx - k * rx, cy + ry), add(cx - rx, cy + k * ry), add(cx - rx, cy);
  add(cx - rx, cy - k * ry), add(cx - k * rx, cy - ry), add(cx, cy - ry);
  add(cx + k * rx, cy - ry), add(cx + rx, cy - k * ry), add(cx + rx, cy);
  return {start, arcs};
}

void PathEnumStart(PATHOBJ* ppo) {
  if (Path* p = FindPath(ppo)) p->cursor = 0;
}

BOOL PathEnum(PATHOBJ* ppo, PATHDATA* ppd) {
  if (ppd == nullptr) return FALSE;
  ppd->flags = 0;
  ppd->count = 0;
  ppd->pptfx = nullptr;
  Path* p = FindPath(ppo);
  if (p == nullptr || p->cursor >= p->records.size()) return FALSE;
  // The driver gets a pointer into the record, not a copy, so it is good only while the path
  // lives.
  PathRecord& r = p->records[p->cursor++];
  ppd->flags = r.flags;
  ppd->count = static_cast<ULONG>(r.points.size());
  ppd->pptfx = r.points.data();
  // FALSE comes together with the last record, not after it; a further call gives FALSE with a
  // count of 0.
  return p->cursor < p->records.size();
}

void PathBounds(PATHOBJ* ppo, RECTFX* bounds) {
  if (bounds == nullptr) return;
  *bounds = RECTFX{0, 0, 0, 0};
  Path* p = FindPath(ppo);
  if (p == nullptr) return;
  bool any = false;
  for (const PathRecord& r : p->records) {
    for (const POINTFIX& pt : r.points) {
      // The first point seeds the box; starting from zeros would stretch it to the origin. Bezier
      // control points count as well, so the box can be larger than the curve itself.
      if (!any) {
        *bounds = RECTFX{pt.x, pt.y, pt.x, pt.y};
        any = true;
      }
      bounds->xLeft = std::min(bounds->xLeft, pt.x);
      bounds->yTop = std::min(bounds->yTop, pt.y);
      bounds->xRight = std::max(bounds->xRight, pt.x);
      bounds->yBottom = std::max(bounds->yBottom, pt.y);
    }
  }
}

// ---- brushes ----------------------------------------------------------------------------------

Brush* NewSolidBrush(ULONG color) {
  auto* b = new (std::nothrow) Brush{};
  if (b == nullptr) return nullptr;
  // Clearing the top byte keeps a solid colour from ever equalling 0xFFFFFFFF, the value that
  // marks a pattern brush.
  b->obj.iSolidColor = color & 0x00FFFFFFu;
  b->fore = color & 0x00FFFFFFu;
  MarkLive(b, Kind::kBrush);
  return b;
}

Brush* NewHatchBrush(int hatch, ULONG fore, ULONG back, bool opaque) {
  static const BYTE kHatches[6][8] = {
      {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00},  // horizontal
      {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
      {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal, top left to bottom right
      {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
      {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08},  // cross
      {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
  };
  // Checked before the table is indexed and before anything is allocated.
  if (hatch < 0 || hatch > 5) return nullptr;
  auto* b = new (std::nothrow) Brush{};
  if (b == nullptr) return nullptr;
  b->obj.iSolidColor = 0xFFFFFFFFu;
  std::copy(kHatches[hatch], kHatches[hatch] + 8, b->pattern);
  b->fore = fore & 0x00FFFFFFu;
  b->back = back & 0x00FFFFFFu;
  b->opaque = opaque;
  MarkLive(b, Kind::kBrush);
  return b;
}

void FreeBrush(Brush* brush) {
  if (brush == nullptr) return;
  MarkDead(brush);
  delete brush;
}

Brush* FindBrush(BRUSHOBJ* pbo) { return Find<Brush>(pbo, Kind::kBrush); }

// ---- colour translation -----------------------------------------------------------------------

Xlate* NewTableXlate(const ULONG* colors, ULONG count) {
  auto* x = new (std::nothrow) Xlate{};
  if (x == nullptr) return nullptr;
  // The colours are copied, so the caller's array may go away after the call. pulXlate points into
  // this copy, so the table must not change size once it is set.
  if (colors != nullptr) x->table.assign(colors, colors + count);
  x->obj.flXlate = XO_TABLE;
  x->obj.iSrcType = PAL_INDEXED;
  x->obj.iDstType = PAL_BGR;
  x->obj.cEntries = static_cast<ULONG>(x->table.size());
  x->obj.pulXlate = x->table.data();
  MarkLive(x, Kind::kXlate);
  return x;
}

void FreeXlate(Xlate* xlate) {
  if (xlate == nullptr) return;
  MarkDead(xlate);
  delete xlate;
}

ULONG Translate(const XLATEOBJ* pxlo, ULONG color) {
  if (pxlo == nullptr || (pxlo->flXlate & XO_TABLE) == 0 || pxlo->pulXlate == nullptr) return color;
  // An index past the end takes the last entry: with two colours, index 5 gives entry 1.
  if (color >= pxlo->cEntries) return pxlo->cEntries > 0 ? pxlo->pulXlate[pxlo->cEntries - 1] & 0xFFFFFF : color;
  return pxlo->pulXlate[color] & 0x00FFFFFFu;
}

}  // namespace engine
