/*
 * Creates, looks up and frees surfaces and palettes, whose handles are the addresses of their
 * records. MarkLive registers a record once it is filled in, Find looks a handle up by kind on
 * later calls, and MarkDead comes before each delete. Locks are counted: DeleteSurface on a locked
 * surface only marks it, and the last UnlockSurface frees it.
 */
#include "platform/engine/surfaces.h"

#include <atomic>

#include "platform/engine/live_objects.h"
#include "win/errors.h"
#include "win/last_error.h"

namespace engine {
namespace {

// Large enough for any card or picture an application prints, small enough that sizes stay in LONG.
constexpr LONG kMaxSide = 32768;
constexpr ULONGLONG kMaxBytes = 256ull << 20;

std::atomic<ULONG> nextUniq{1};

void FreeSurface(Surface* s) {
  MarkDead(s);
  delete s;
}

}  // namespace

ULONG BitsPerDot(ULONG format) {
  switch (format) {
    case BMF_1BPP:
      return 1;
    case BMF_24BPP:
      return 24;
    default:
      return 0;
  }
}

// A one-bit row of 33 dots takes two words, 8 bytes; ten dots at 24 bits take 240 bits, rounded up
// to 32 bytes. A width of zero or less also gives 0.
LONG RowBytes(ULONG format, LONG width) {
  ULONG bpp = BitsPerDot(format);
  if (bpp == 0 || width <= 0) return 0;
  ULONGLONG bits = static_cast<ULONGLONG>(width) * bpp;
  return static_cast<LONG>(((bits + 31) / 32) * 4);
}

HBITMAP CreateBitmap(SIZEL size, LONG rowBytes, ULONG format, FLONG flags, PVOID bits) {
  ULONG bpp = BitsPerDot(format);
  if (bpp == 0 || size.cx <= 0 || size.cy <= 0 || size.cx > kMaxSide || size.cy > kMaxSide) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  LONG stride = RowBytes(format, size.cx);
  if (bits != nullptr) {
    // Caller's memory: its own row step, which must hold a whole row.
    LONG minimum = static_cast<LONG>((static_cast<ULONGLONG>(size.cx) * bpp + 7) / 8);
    if (rowBytes < minimum) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    stride = rowBytes;
  }
  // 64-bit arithmetic keeps the product from wrapping before the check: 32768 by 32768 dots at 24
  // bits pass the side limit but come to 3 GB.
  ULONGLONG total = static_cast<ULONGLONG>(stride) * static_cast<ULONGLONG>(size.cy);
  if (total > kMaxBytes) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }

  auto* s = new (std::nothrow) Surface{};
  if (s == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  BYTE* base = static_cast<BYTE*>(bits);
  // Caller's memory is used in place, not copied, so it must outlive the surface.
  if (base == nullptr) {
    s->bits.assign(static_cast<size_t>(total), 0);
    base = s->bits.data();
  }
  SURFOBJ& so = s->so;
  so.hsurf = reinterpret_cast<HSURF>(s);
  so.sizlBitmap = size;
  so.cjBits = static_cast<ULONG>(total);
  so.pvBits = base;
  bool topDown = (flags & BMF_TOPDOWN) != 0;
  // pvScan0 is the top row in both layouts. Bottom-up, that is the last one in memory: three rows
  // of 8 bytes start at base + 16 and step by -8.
  so.pvScan0 = topDown ? base : base + static_cast<size_t>(size.cy - 1) * static_cast<size_t>(stride);
  so.lDelta = topDown ? stride : -stride;
  so.iUniq = nextUniq++;
  so.iBitmapFormat = format;
  so.iType = STYPE_BITMAP;
  so.fjBitmap = static_cast<USHORT>(flags & (BMF_TOPDOWN | BMF_NOZEROINIT | BMF_DONTCACHE | BMF_USERMEM));
  MarkLive(s, Kind::kSurface);
  return reinterpret_cast<HBITMAP>(s);
}

Surface* FindSurface(HSURF hsurf) { return Find<Surface>(hsurf, Kind::kSurface); }

BOOL AssociateSurface(HSURF hsurf, HDEV hdev, FLONG hooks) {
  Surface* s = FindSurface(hsurf);
  if (s == nullptr || s->deleted) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  s->so.hdev = hdev;
  s->so.dhpdev = DriverRecordOf(hdev);
  // Calling again replaces the device, driver record and hooks; bits outside HOOK_FLAGS are
  // dropped.
  s->hooks = hooks & HOOK_FLAGS;
  return TRUE;
}

FLONG SurfaceHooks(HSURF hsurf) {
  Surface* s = FindSurface(hsurf);
  return s != nullptr ? s->hooks : 0;
}

BOOL DeleteSurface(HSURF hsurf) {
  Surface* s = FindSurface(hsurf);
  if (s == nullptr || s->deleted) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (s->locks > 0) {
    s->deleted = true;  // a SURFOBJ is still out; it stays valid until its unlock
    return TRUE;
  }
  FreeSurface(s);
  return TRUE;
}

SURFOBJ* LockSurface(HSURF hsurf) {
  Surface* s = FindSurface(hsurf);
  if (s == nullptr || s->deleted) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Each lock needs its own UnlockSurface, or a later delete never frees the record.
  ++s->locks;
  return &s->so;
}

void UnlockSurface(SURFOBJ* pso) {
  // The SURFOBJ is the record's first member, so its address is also the handle. An unknown or
  // unlocked surface is left alone.
  Surface* s = Find<Surface>(pso, Kind::kSurface);
  if (s == nullptr || s->locks == 0) return;
  if (--s->locks == 0 && s->deleted) FreeSurface(s);
}

HPALETTE CreatePalette(ULONG mode, ULONG count, const ULONG* colors) {
  if (mode != PAL_INDEXED && mode != PAL_BITFIELDS && mode != PAL_RGB && mode != PAL_BGR) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Only indexed palettes carry colours, 1 to 256 of them; the other modes ignore count and
  // colors.
  if (mode == PAL_INDEXED && (count == 0 || count > 256 || colors == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* p = new (std::nothrow) Palette{};
  if (p == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  p->mode = mode;
  if (mode == PAL_INDEXED) p->colors.assign(colors, colors + count);
  MarkLive(p, Kind::kPalette);
  return reinterpret_cast<HPALETTE>(p);
}

BOOL DeletePalette(HPALETTE hpal) {
  Palette* p = Find<Palette>(hpal, Kind::kPalette);
  if (p == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  MarkDead(p);
  delete p;
  return TRUE;
}

}  // namespace engine
