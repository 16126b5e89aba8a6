// Shapes to covered dots, without anti-aliasing: a dot is covered when its centre lies inside
// (left and top edges inclusive, right and bottom exclusive). Paths are rasterised with cairo;
// one-dot cosmetic lines are stepped dot by dot, leaving out the last dot as printers expect.
#pragma once

#include <cairo.h>

#include <functional>

#include "platform/engine/draw_objects.h"
#include "platform/engine/pixels.h"

namespace engine {

// The integer box a path's points span, grown by margin dots on every side.
RECTL PathBox(const Path& path, LONG margin);

bool FillCoverage(const Path& path, bool winding, const RECTL& limit, Coverage* out);
bool StrokeCoverage(const Path& path, const LINEATTRS& attrs, const RECTL& limit, Coverage* out);
// True for the attributes of a one-dot cosmetic line.
bool IsCosmetic(const LINEATTRS* attrs);

// Draws into a one-bit cairo surface laid over limit (device coordinates; the callback gets a
// context whose user space is device space) and collects the covered dots.
bool CoverageOf(const RECTL& limit, const std::function<void(cairo_t*)>& draw, Coverage* out);

}  // namespace engine
