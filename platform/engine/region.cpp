/*
 * Does set arithmetic on lists of rectangles by cutting and collecting pieces. SubtractRect is the
 * base: region subtraction applies it once per rectangle, and union and exclusive-or are built
 * from subtraction, which keeps the results free of overlaps as long as the inputs are. Pieces are
 * not merged back, so lists can grow with each operation.
 */
#include "platform/engine/region.h"

#include <algorithm>

namespace engine {

// An inverted rectangle counts as empty too, so one that may be inverted must go through
// Normalized first.
bool IsEmpty(const RECTL& r) { return r.right <= r.left || r.bottom <= r.top; }

RECTL Intersect(const RECTL& a, const RECTL& b) {
  RECTL r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
  if (IsEmpty(r)) return RECTL{0, 0, 0, 0};
  return r;
}

RECTL Normalized(const RECTL& r) {
  return RECTL{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
               std::max(r.top, r.bottom)};
}

RECTL BoundsOf(const Region& region) {
  bool any = false;
  RECTL b{0, 0, 0, 0};
  for (const RECTL& r : region) {
    if (IsEmpty(r)) continue;
    if (!any) {
      b = r;
      any = true;
    } else {
      b.left = std::min(b.left, r.left);
      b.top = std::min(b.top, r.top);
      b.right = std::max(b.right, r.right);
      b.bottom = std::max(b.bottom, r.bottom);
    }
  }
  return b;
}

Region IntersectRegion(const Region& region, const RECTL& rect) {
  Region out;
  for (const RECTL& r : region) {
    RECTL i = Intersect(r, rect);
    if (!IsEmpty(i)) out.push_back(i);
  }
  return out;
}

Region IntersectRegions(const Region& a, const Region& b) {
  Region out;
  for (const RECTL& r : b) {
    Region part = IntersectRegion(a, r);
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

// The bands take the full width and the sides only the cut's rows, so the pieces of a rectangle
// never overlap: {0,0,10,10} less {3,4,6,8} leaves {0,0,10,4}, {0,8,10,10}, {0,4,3,8} and
// {6,4,10,8}.
Region SubtractRect(const Region& region, const RECTL& cut) {
  Region out;
  for (const RECTL& r : region) {
    RECTL i = Intersect(r, cut);
    if (IsEmpty(i)) {
      out.push_back(r);
      continue;
    }
    // Up to four pieces around the cut: the full-width bands above and below, then the sides.
    if (r.top < i.top) out.push_back(RECTL{r.left, r.top, r.right, i.top});
    if (i.bottom < r.bottom) out.push_back(RECTL{r.left, i.bottom, r.right, r.bottom});
    if (r.left < i.left) out.push_back(RECTL{r.left, i.top, i.left, i.bottom});
    if (i.right < r.right) out.push_back(RECTL{i.right, i.top, r.right, i.bottom});
  }
  return out;
}

Region SubtractRegion(const Region& a, const Region& b) {
  Region out = a;
  for (const RECTL& r : b) out = SubtractRect(out, r);
  return out;
}

Region UnionRegions(const Region& a, const Region& b) {
  Region out = a;
  // Only the part of b outside a is added, so shared dots are listed once.
  Region extra = SubtractRegion(b, a);
  out.insert(out.end(), extra.begin(), extra.end());
  return out;
}

Region XorRegions(const Region& a, const Region& b) {
  return UnionRegions(SubtractRegion(a, b), SubtractRegion(b, a));
}

}  // namespace engine
