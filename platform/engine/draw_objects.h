// The clip, path, brush and colour-translation objects the engine builds for drivers, with the
// enumeration services drivers read them through.
#pragma once

#include <vector>

#include "platform/engine/region.h"
#include "win/ddi.h"

namespace engine {

struct Clip {
  CLIPOBJ obj;  // first: the CLIPOBJ leads back to its record
  Region rects;
  Region order;  // the rectangles in the order of the running enumeration
  size_t cursor = 0;
};

// bounds: the area the drawing can touch (used as rclBounds of a trivial clip).
Clip* NewClip(const Region* region, const RECTL& bounds);
void FreeClip(Clip* clip);
// The rectangles a drawing on a surface of this size may touch (surface bounds applied).
Region ClipRectangles(const CLIPOBJ* pco, SIZEL surface);

ULONG ClipEnumStart(CLIPOBJ* pco, ULONG direction, ULONG limit);
BOOL ClipEnum(CLIPOBJ* pco, ULONG cj, ULONG* pv);

struct PathRecord {
  FLONG flags = 0;  // PD_*
  std::vector<POINTFIX> points;
};

struct Path {
  PATHOBJ obj;
  std::vector<PathRecord> records;
  size_t cursor = 0;
};

Path* NewPath(std::vector<PathRecord> records, FLONG pathFlags);
void FreePath(Path* path);
Path* FindPath(PATHOBJ* ppo);
// Record sequences for the usual figures, points in device dots.
std::vector<PathRecord> PolygonRecords(const POINTL* points, size_t count, bool closed);
std::vector<PathRecord> EllipseRecords(const RECTL& box);

void PathEnumStart(PATHOBJ* ppo);
BOOL PathEnum(PATHOBJ* ppo, PATHDATA* ppd);
void PathBounds(PATHOBJ* ppo, RECTFX* bounds);

// Pattern brushes: 8 x 8 dots, row 0 at the brush origin, bit 7 the leftmost dot.
struct Brush {
  BRUSHOBJ obj;
  BYTE pattern[8] = {};
  ULONG fore = 0;  // 0x00BBGGRR
  ULONG back = 0;
  bool opaque = false;
};

Brush* NewSolidBrush(ULONG color);
Brush* NewHatchBrush(int hatch, ULONG fore, ULONG back, bool opaque);
void FreeBrush(Brush* brush);
Brush* FindBrush(BRUSHOBJ* pbo);

struct Xlate {
  XLATEOBJ obj;
  std::vector<ULONG> table;
};

Xlate* NewTableXlate(const ULONG* colors, ULONG count);
void FreeXlate(Xlate* xlate);
// Translates a source index or colour to the device colour 0x00BBGGRR.
ULONG Translate(const XLATEOBJ* pxlo, ULONG color);

}  // namespace engine
