// Helpers of the engine tests: white bitmaps to draw on, dot readers, engine objects with owners.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "host/engine.h"
#include "win/ddi.h"
#include "win/errors.h"
#include "win/last_error.h"

namespace enginetest {

inline constexpr ULONG kBlack = 0x000000;
inline constexpr ULONG kWhite = 0xFFFFFF;
inline constexpr ULONG kRed = 0x0000FF;  // 0x00BBGGRR

// A white engine bitmap, locked for the test's lifetime.
class Bitmap {
 public:
  Bitmap(ULONG format, LONG width, LONG height) {
    hsurf_ = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{width, height}, 0, format, BMF_TOPDOWN, nullptr));
    so_ = hsurf_ != nullptr ? EngLockSurface(hsurf_) : nullptr;
    if (so_ != nullptr) Fill(0xFF);
  }
  ~Bitmap() {
    if (so_ != nullptr) EngUnlockSurface(so_);
    if (hsurf_ != nullptr) EngDeleteSurface(hsurf_);
  }
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  SURFOBJ* so() const { return so_; }
  void Fill(BYTE value) {
    for (LONG y = 0; y < so_->sizlBitmap.cy; ++y) std::memset(Row(y), value, static_cast<size_t>(so_->lDelta));
  }
  BYTE* Row(LONG y) const { return static_cast<BYTE*>(so_->pvScan0) + static_cast<ptrdiff_t>(y) * so_->lDelta; }
  // The dot as 0x00BBGGRR; one-bit dots as black or white.
  ULONG At(LONG x, LONG y) const {
    if (so_->iBitmapFormat == BMF_1BPP) return (Row(y)[x >> 3] & (0x80 >> (x & 7))) ? kWhite : kBlack;
    const BYTE* p = Row(y) + x * 3;
    return static_cast<ULONG>(p[2]) | (static_cast<ULONG>(p[1]) << 8) | (static_cast<ULONG>(p[0]) << 16);
  }
  // Every distinct colour on the bitmap.
  std::set<ULONG> Colors() const {
    std::set<ULONG> out;
    for (LONG y = 0; y < so_->sizlBitmap.cy; ++y)
      for (LONG x = 0; x < so_->sizlBitmap.cx; ++x) out.insert(At(x, y));
    return out;
  }
  // Dots of a colour; with inside, the count of those inside that rectangle only.
  int Count(ULONG color, const RECTL* inside = nullptr) const {
    int n = 0;
    for (LONG y = 0; y < so_->sizlBitmap.cy; ++y)
      for (LONG x = 0; x < so_->sizlBitmap.cx; ++x) {
        if (At(x, y) != color) continue;
        if (inside != nullptr && (x < inside->left || x >= inside->right || y < inside->top || y >= inside->bottom))
          continue;
        ++n;
      }
    return n;
  }
  // True when exactly the dots of the rectangle have the colour and all others are white.
  bool ExactlyRect(ULONG color, const RECTL& r) const {
    for (LONG y = 0; y < so_->sizlBitmap.cy; ++y)
      for (LONG x = 0; x < so_->sizlBitmap.cx; ++x) {
        bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        if (At(x, y) != (in ? color : kWhite)) return false;
      }
    return true;
  }

 private:
  HSURF hsurf_ = nullptr;
  SURFOBJ* so_ = nullptr;
};

struct Clip {
  explicit Clip(std::vector<RECTL> rects) : pco(host::CreateClipObject(rects.data(), static_cast<ULONG>(rects.size()))) {}
  ~Clip() { host::DeleteClipObject(pco); }
  CLIPOBJ* pco;
};

struct Path {
  Path(std::vector<POINTL> points, bool closed)
      : ppo(host::CreatePolygonPath(points.data(), static_cast<ULONG>(points.size()), closed)) {}
  ~Path() { host::DeletePathObject(ppo); }
  PATHOBJ* ppo;
};

inline BRUSHOBJ Solid(ULONG color) { return BRUSHOBJ{color, nullptr, 0}; }

inline LOGFONTW Font(const char16_t* face, LONG height) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = FW_NORMAL;
  for (int i = 0; face[i] != 0 && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  return lf;
}

inline constexpr MIX kCopy = R2_COPYPEN | (R2_COPYPEN << 8);

}  // namespace enginetest
