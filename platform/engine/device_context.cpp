/*
 * Brings up rendering drivers and the device contexts that run on them. EnableDevice loads the
 * library through AcquireDriver, has the driver create its device record and then its surface, and
 * selects the stock drawing objects. DisableDevice undoes this in reverse and also serves as the
 * clean-up for each failed step, so it accepts a half-built context. Contexts on the same library
 * share one DriverModule, counted under DriversLock. Drawing code finds driver entry points
 * through DriverFunction or HookedFunction.
 */
#include "platform/engine/device_context.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <new>

#include "platform/engine/live_objects.h"
#include "platform/engine/surfaces.h"
#include "win/errors.h"
#include "win/last_error.h"
#include "win/module.h"

namespace gdi {

// A loaded library with its functions by index. The table is filled before the entry is published
// and not changed afterwards, so lookups take no lock; users changes only under DriversLock.
struct DriverModule {
  HMODULE module = nullptr;
  std::map<ULONG, PFN> table;
  int users = 0;
};

namespace {

// One entry per loaded rendering library: DrvEnableDriver runs at its first device, DrvDisableDriver
// after its last, as the engine does on Windows.
std::mutex& DriversLock() {
  // Never freed, so the lock outlives the static objects destroyed at process exit; the map below
  // is kept the same way.
  static std::mutex* lock = new std::mutex;
  return *lock;
}

std::map<HMODULE, DriverModule*>& Drivers() {
  static auto* drivers = new std::map<HMODULE, DriverModule*>;
  return *drivers;
}

// LoadLibraryW adds a reference on each call, even for a library already loaded, and ReleaseDriver
// gives one back per user. Entries are keyed by module handle, so two paths that lead to the same
// module share one.
DriverModule* AcquireDriver(LPCWSTR path) {
  HMODULE module = LoadLibraryW(path);
  if (module == nullptr) return nullptr;
  std::lock_guard<std::mutex> guard(DriversLock());
  auto it = Drivers().find(module);
  if (it != Drivers().end()) {
    ++it->second->users;
    return it->second;
  }
  auto enable = ProcAs<PFN_DrvEnableDriver>(GetProcAddress(module, "DrvEnableDriver"));
  if (enable == nullptr) {
    FreeLibrary(module);
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  DRVENABLEDATA ded{};
  if (!enable(DDI_DRIVER_VERSION_NT5, sizeof(ded), &ded) || (ded.c > 0 && ded.pdrvfn == nullptr)) {
    // Saved first, because FreeLibrary may replace the last error. A driver that failed without
    // setting one is reported as ERROR_BAD_DRIVER_LEVEL.
    DWORD error = GetLastError();
    FreeLibrary(module);
    SetLastError(error != ERROR_SUCCESS ? error : ERROR_BAD_DRIVER_LEVEL);
    return nullptr;
  }
  auto* d = new DriverModule{};
  d->module = module;
  d->users = 1;
  for (ULONG i = 0; i < ded.c; ++i) {
    // Null entries are left out, so a lookup treats them like functions the driver never listed.
    if (ded.pdrvfn[i].pfn != nullptr) d->table[ded.pdrvfn[i].iFunc] = ded.pdrvfn[i].pfn;
  }
  Drivers()[module] = d;
  return d;
}

void ReleaseDriver(DriverModule* d) {
  if (d == nullptr) return;
  // Kept aside because d may be deleted before the library is freed.
  HMODULE module = d->module;
  {
    std::lock_guard<std::mutex> guard(DriversLock());
    // Counting down, removing the entry and disabling happen under one lock, so a concurrent
    // AcquireDriver cannot pick up an entry that is going away.
    if (--d->users == 0) {
      Drivers().erase(module);
      // The driver's own table comes first; the library's export is the fallback.
      auto disable = reinterpret_cast<PFN_DrvDisableDriver>(d->table.count(INDEX_DrvDisableDriver)
                                                               ? d->table[INDEX_DrvDisableDriver]
                                                               : ProcAs<PFN>(GetProcAddress(
                                                                     module, "DrvDisableDriver")));
      if (disable != nullptr) disable();
      delete d;
    }
  }
  // Comes last, since the disable function above is code inside this library.
  FreeLibrary(module);
}

template <class Fn>
Fn Function(const DeviceContext* dc, ULONG index) {
  return FromPfn<Fn>(DriverFunction(dc, index));
}

// The devmode handed to the driver: the caller's record, padded so a reader of the public part and
// the declared private part never runs past the buffer.
std::vector<BYTE> DevmodeCopy(const DEVMODEW* dm) {
  if (dm == nullptr) return {};
  size_t declared = static_cast<size_t>(dm->dmSize) + dm->dmDriverExtra;
  // The private part begins dmSize bytes in, and the copy keeps it there, so padding goes at the
  // end. With a 220-byte DEVMODEW, a record of dmSize 188 and 100 extra bytes gets 320 bytes: 288
  // copied and 32 zero.
  size_t size = std::max<size_t>(dm->dmSize, sizeof(DEVMODEW)) + dm->dmDriverExtra;
  std::vector<BYTE> copy(size, 0);
  std::memcpy(copy.data(), dm, std::min(declared, size));
  return copy;
}

}  // namespace

PFN DriverFunction(const DeviceContext* dc, ULONG index) {
  if (dc == nullptr || dc->driver == nullptr) return nullptr;
  auto it = dc->driver->table.find(index);
  return it != dc->driver->table.end() ? it->second : nullptr;
}

PFN HookedFunction(const DeviceContext* dc, ULONG index, FLONG hookFlag) {
  // A driver may list a function its surface did not ask to have called, so the surface's flags
  // decide first.
  if ((engine::SurfaceHooks(dc->hsurf) & hookFlag) == 0) return nullptr;
  return DriverFunction(dc, index);
}

// The handle is the context's address. It is checked against the live objects before use, so a
// handle already disabled gives null.
DeviceContext* FindDc(HDC hdc) {
  return hdc != nullptr && engine::IsLive(hdc, engine::Kind::kDevice) ? reinterpret_cast<DeviceContext*>(hdc)
                                                                       : nullptr;
}

// Takes pens, brushes and fonts only: any other type would land in the font slot. Selecting the
// object already in place leaves its count unchanged.
GdiObject* Select(DeviceContext* dc, GdiObject* object) {
  GdiObject** slot = object->type == ObjectType::kPen     ? &dc->pen
                     : object->type == ObjectType::kBrush ? &dc->brush
                                                          : &dc->font;
  GdiObject* previous = *slot;
  if (previous != nullptr) --previous->selections;
  ++object->selections;
  *slot = object;
  return previous;
}

DeviceContext* EnableDevice(const EnableRequest& request) {
  if (request.driverPath == nullptr || request.driverPath[0] == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* dc = new (std::nothrow) DeviceContext{};
  if (dc == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  dc->printer = request.printer;
  dc->ownsPrinter = request.ownsPrinter;
  dc->driveSpooler = request.driveSpooler;
  // The copy belongs to the context, so the pointer passed to the driver stays valid as long as
  // the context does.
  dc->devmode = DevmodeCopy(request.devmode);
  if (request.deviceName != nullptr) dc->deviceName = request.deviceName;
  // Marked live before the driver runs: the driver's EngAssociateSurface looks the device up.
  engine::MarkLive(dc, engine::Kind::kDevice);

  dc->driver = AcquireDriver(request.driverPath);
  auto enablePdev = Function<PFN_DrvEnablePDEV>(dc, INDEX_DrvEnablePDEV);
  auto enableSurface = Function<PFN_DrvEnableSurface>(dc, INDEX_DrvEnableSurface);
  if (dc->driver == nullptr || enablePdev == nullptr || enableSurface == nullptr) {
    // Read before DisableDevice, whose calls may replace the last error. If the library did load,
    // a required function is missing.
    DWORD error = dc->driver == nullptr ? GetLastError() : ERROR_PROC_NOT_FOUND;
    DisableDevice(dc);
    SetLastError(error);
    return nullptr;
  }

  HSURF patterns[6] = {};
  HDEV hdev = reinterpret_cast<HDEV>(dc);
  // The driver takes a writable name, so it gets a local copy and dc->deviceName cannot be
  // altered.
  std::u16string name = dc->deviceName;
  // Cleared so that a failure the driver does not explain is not reported with an older error.
  SetLastError(ERROR_SUCCESS);
  dc->dhpdev = enablePdev(dc->devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(dc->devmode.data()), nullptr,
                          6, patterns, sizeof(GDIINFO), reinterpret_cast<ULONG*>(&dc->caps), sizeof(DEVINFO),
                          &dc->info, hdev, name.empty() ? nullptr : name.data(), dc->printer);
  if (dc->dhpdev == nullptr) {
    DWORD error = GetLastError();
    DisableDevice(dc);
    SetLastError(error != ERROR_SUCCESS ? error : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (auto complete = Function<PFN_DrvCompletePDEV>(dc, INDEX_DrvCompletePDEV)) complete(dc->dhpdev, hdev);
  SetLastError(ERROR_SUCCESS);
  dc->hsurf = enableSurface(dc->dhpdev);
  // The engine draws what the driver does not hook, so the surface must be one of its bitmaps.
  if (dc->hsurf == nullptr || engine::FindSurface(dc->hsurf) == nullptr) {
    DWORD error = GetLastError();
    DisableDevice(dc);
    SetLastError(error != ERROR_SUCCESS ? error : ERROR_INVALID_PARAMETER);
    return nullptr;
  }

  Select(dc, StockObject(BLACK_PEN));
  Select(dc, StockObject(WHITE_BRUSH));
  if (GdiObject* font = StockObject(DEVICE_DEFAULT_FONT)) Select(dc, font);
  return dc;
}

// Works on a context at any stage of EnableDevice: each step is undone only if it was reached.
void DisableDevice(DeviceContext* dc) {
  if (dc == nullptr) return;
  if (dc->dhpdev != nullptr) {
    // The surface goes before the device record it was created from.
    if (dc->hsurf != nullptr) {
      if (auto disable = Function<PFN_DrvDisableSurface>(dc, INDEX_DrvDisableSurface)) disable(dc->dhpdev);
    }
    if (auto disable = Function<PFN_DrvDisablePDEV>(dc, INDEX_DrvDisablePDEV)) disable(dc->dhpdev);
  }
  for (GdiObject* o : {dc->pen, dc->brush, dc->font}) {
    // Only the counts drop; the objects are not deleted here.
    if (o != nullptr) --o->selections;
  }
  // Follows the last driver call, as it may unload the library. The context stays marked live
  // until then, so the driver can still look its device up while shutting down.
  ReleaseDriver(dc->driver);
  engine::MarkDead(dc);
  delete dc;
}

}  // namespace gdi

namespace engine {

// Gives null for a handle that is not a live device, and also while the driver is still inside
// DrvEnablePDEV, because dhpdev is set only when that returns.
DHPDEV DriverRecordOf(HDEV hdev) {
  gdi::DeviceContext* dc = gdi::FindDc(reinterpret_cast<HDC>(hdev));
  return dc != nullptr ? dc->dhpdev : nullptr;
}

}  // namespace engine
