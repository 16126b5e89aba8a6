// Regions as lists of non-overlapping rectangles (right and bottom exclusive), the form clip
// objects enumerate.
#pragma once

#include <vector>

#include "win/types.h"

namespace engine {

using Region = std::vector<RECTL>;

bool IsEmpty(const RECTL& r);
RECTL Intersect(const RECTL& a, const RECTL& b);
RECTL Normalized(const RECTL& r);
// The application's RECT and the engine's RECTL are separate records with the same fields.
inline RECTL Rectl(const RECT& r) { return RECTL{r.left, r.top, r.right, r.bottom}; }
inline POINTL Pointl(const POINT& p) { return POINTL{p.x, p.y}; }
RECTL BoundsOf(const Region& region);  // empty rectangle for an empty region

Region IntersectRegion(const Region& region, const RECTL& rect);
Region IntersectRegions(const Region& a, const Region& b);
Region SubtractRect(const Region& region, const RECTL& rect);
Region SubtractRegion(const Region& a, const Region& b);
Region UnionRegions(const Region& a, const Region& b);
Region XorRegions(const Region& a, const Region& b);

}  // namespace engine
