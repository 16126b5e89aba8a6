// A device context: for a printer or display, the loaded driver library, its device record and surface
// and the spooler job; for a memory context, the bitmap selected into it; and the drawing state.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/gdi_objects.h"
#include "platform/engine/region.h"
#include "win/ddi.h"
#include "win/gdi.h"

namespace gdi {

struct DriverModule;

struct DeviceContext {
  DriverModule* driver = nullptr;
  DHPDEV dhpdev = nullptr;
  HSURF hsurf = nullptr;
  GDIINFO caps{};
  DEVINFO info{};
  HANDLE printer = nullptr;
  bool ownsPrinter = false;
  bool driveSpooler = false;
  std::vector<BYTE> devmode;
  std::u16string deviceName;

  // Memory contexts have no driver: they draw into the bitmap selected into them (hsurf is its surface),
  // a one-dot monochrome bitmap of their own until the application selects another.
  bool memory = false;
  GdiObject* bitmap = nullptr;
  GdiObject* defaultBitmap = nullptr;

  bool docStarted = false;
  bool pageStarted = false;
  DWORD jobId = 0;

  GdiObject* pen = nullptr;
  GdiObject* brush = nullptr;
  GdiObject* font = nullptr;
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  UINT textAlign = TA_LEFT | TA_TOP;
  int rop2 = R2_COPYPEN;
  int stretchMode = COLORONCOLOR;
  POINT position{0, 0};
  bool clipped = false;
  engine::Region clip;
};

struct EnableRequest {
  LPCWSTR driverPath = nullptr;
  HANDLE printer = nullptr;
  const DEVMODEW* devmode = nullptr;
  LPCWSTR deviceName = nullptr;
  bool ownsPrinter = false;
  bool driveSpooler = false;
};

// Loads the rendering library (once per process) and enables a device and its surface on it.
DeviceContext* EnableDevice(const EnableRequest& request);
// Ends an open document, disables the surface and the device, releases the library.
void DisableDevice(DeviceContext* dc);

DeviceContext* FindDc(HDC hdc);
inline HDC HandleOf(DeviceContext* dc) { return reinterpret_cast<HDC>(dc); }

// The driver function at an index of its table, or null.
PFN DriverFunction(const DeviceContext* dc, ULONG index);
// The driver's hook for an index when the surface asked for it, else null (the engine draws).
PFN HookedFunction(const DeviceContext* dc, ULONG index, FLONG hookFlag);

// Selects an object into the context, keeping the selection counts; returns the previous one.
GdiObject* Select(DeviceContext* dc, GdiObject* object);

}  // namespace gdi
