// What every application drawing call builds before it reaches the driver: the locked target
// surface, the clip object for the call's bounds, brushes and line attributes from the DC's
// selections.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/device_context.h"
#include "platform/engine/draw_objects.h"

namespace gdi {

struct ClipDeleter {
  void operator()(engine::Clip* c) const { engine::FreeClip(c); }
};
struct BrushDeleter {
  void operator()(engine::Brush* b) const { engine::FreeBrush(b); }
};
struct PathDeleter {
  void operator()(engine::Path* p) const { engine::FreePath(p); }
};
using ClipHolder = std::unique_ptr<engine::Clip, ClipDeleter>;
using BrushHolder = std::unique_ptr<engine::Brush, BrushDeleter>;
using PathHolder = std::unique_ptr<engine::Path, PathDeleter>;
struct XlateDeleter {
  void operator()(engine::Xlate* x) const { engine::FreeXlate(x); }
};
using XlateHolder = std::unique_ptr<engine::Xlate, XlateDeleter>;

// An engine bitmap made and locked for one call (over the caller's memory when bits is given), deleted
// with its holder.
struct LockedSurfaceDeleter {
  void operator()(SURFOBJ* so) const;
};
using SurfaceHolder = std::unique_ptr<SURFOBJ, LockedSurfaceDeleter>;
SurfaceHolder LockedBitmap(SIZEL size, LONG stride, ULONG format, FLONG flags, void* bits);

// The DC's surface, locked for one call.
class SurfaceLock {
 public:
  explicit SurfaceLock(const DeviceContext* dc);
  ~SurfaceLock();
  SurfaceLock(const SurfaceLock&) = delete;
  SurfaceLock& operator=(const SurfaceLock&) = delete;
  SURFOBJ* get() const { return so_; }
  SIZEL size() const { return so_ != nullptr ? so_->sizlBitmap : SIZEL{0, 0}; }

 private:
  SURFOBJ* so_ = nullptr;
};

// The clip object for a call touching bounds: trivial when no clip region applies and the bounds
// lie on the surface; null in *clip when nothing of the call can show (the call is then skipped).
bool MakeClip(const DeviceContext* dc, SIZEL surface, const RECTL& bounds, const RECTL* extraClip, ClipHolder* clip);

// A brush object for the DC's brush selection (null for the null brush), and for a pen's colour.
BrushHolder MakeBrush(const DeviceContext* dc, const GdiObject* brush);
BrushHolder SolidBrush(COLORREF color);

struct LineStyle {
  LINEATTRS attrs{};
  std::vector<FLOAT_LONG> style;
  LONG width = 1;
};
// Null-pen selections give false.
bool LineStyleOf(const GdiObject* pen, LineStyle* out);

inline MIX MixOf(const DeviceContext* dc) { return static_cast<MIX>(dc->rop2 | (dc->rop2 << 8)); }

}  // namespace gdi
