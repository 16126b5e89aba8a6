// The display driver of the window system: one 24-bit engine bitmap per dialog surface, nothing hooked, so
// the graphics engine itself draws every GDI call into it, as it would on a screen.
#include <new>

#include "host/engine.h"
#include "win/ddi.h"
#include "win/devmode.h"
#include "win/errors.h"
#include "win/last_error.h"

namespace {

struct DisplayDevice {
  LONG width;
  LONG height;
  HDEV hdev;
  HSURF surface;
};

DHPDEV APIENTRY EnablePDEV(DEVMODEW* pdm, LPWSTR, ULONG, HSURF*, ULONG cjCaps, ULONG* pdevcaps, ULONG cjDevInfo,
                           DEVINFO* pdi, HDEV, LPWSTR, HANDLE) {
  // The surface size comes as the record's pixel width and height.
  if (pdm == nullptr || pdm->dmPelsWidth == 0 || pdm->dmPelsHeight == 0 || pdm->dmPelsWidth > 8192 ||
      pdm->dmPelsHeight > 8192 || pdevcaps == nullptr || pdi == nullptr || cjCaps < sizeof(GDIINFO) ||
      cjDevInfo < sizeof(DEVINFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* device = new (std::nothrow) DisplayDevice{static_cast<LONG>(pdm->dmPelsWidth),
                                                  static_cast<LONG>(pdm->dmPelsHeight), nullptr, nullptr};
  if (device == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  const GDIINFO caps = host::ScreenCaps(device->width, device->height);
  *reinterpret_cast<GDIINFO*>(pdevcaps) = caps;
  DEVINFO info{};
  info.iDitherFormat = BMF_24BPP;
  *pdi = info;
  return reinterpret_cast<DHPDEV>(device);
}

void APIENTRY CompletePDEV(DHPDEV dhpdev, HDEV hdev) { reinterpret_cast<DisplayDevice*>(dhpdev)->hdev = hdev; }

HSURF APIENTRY EnableSurface(DHPDEV dhpdev) {
  auto* device = reinterpret_cast<DisplayDevice*>(dhpdev);
  LONG stride = (device->width * 3 + 3) & ~3L;
  HBITMAP bitmap = EngCreateBitmap(SIZEL{device->width, device->height}, stride, BMF_24BPP, BMF_TOPDOWN, nullptr);
  if (bitmap == nullptr) return nullptr;
  device->surface = reinterpret_cast<HSURF>(bitmap);
  if (!EngAssociateSurface(device->surface, device->hdev, 0)) {
    EngDeleteSurface(device->surface);
    device->surface = nullptr;
  }
  return device->surface;
}

void APIENTRY DisableSurface(DHPDEV dhpdev) {
  auto* device = reinterpret_cast<DisplayDevice*>(dhpdev);
  if (device->surface != nullptr) EngDeleteSurface(device->surface);
  device->surface = nullptr;
}

void APIENTRY DisablePDEV(DHPDEV dhpdev) { delete reinterpret_cast<DisplayDevice*>(dhpdev); }

// Through a plain function pointer: the table keeps every entry as one generic type.
template <typename F>
PFN Entry(F* function) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(function));
}

DRVFN kFunctions[] = {
    {INDEX_DrvEnablePDEV, Entry(&EnablePDEV)},
    {INDEX_DrvCompletePDEV, Entry(&CompletePDEV)},
    {INDEX_DrvDisablePDEV, Entry(&DisablePDEV)},
    {INDEX_DrvEnableSurface, Entry(&EnableSurface)},
    {INDEX_DrvDisableSurface, Entry(&DisableSurface)},
};

}  // namespace

extern "C" __attribute__((visibility("default"))) BOOL APIENTRY DrvEnableDriver(ULONG, ULONG cj, DRVENABLEDATA* pded) {
  if (pded == nullptr || cj < sizeof(DRVENABLEDATA)) return FALSE;
  pded->iDriverVersion = DDI_DRIVER_VERSION_NT5;
  pded->c = sizeof(kFunctions) / sizeof(kFunctions[0]);
  pded->pdrvfn = kFunctions;
  return TRUE;
}
