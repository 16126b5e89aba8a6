/*
 * Turns a parsed address into the device that serves it, and converts platform waits to real ones.
 */
#include <cmath>

#include "host/clock.h"
#include "platform/port/device.h"

namespace port {

std::unique_ptr<Device> MakeDevice(const DeviceAddress& address) {
  switch (address.kind) {
    case DeviceKind::Usblp: return MakeUsblpDevice(address.path);
    case DeviceKind::File: return MakeFileDevice(address.path);
    case DeviceKind::SimInProcess:
    case DeviceKind::SimSocket: return MakeSimDevice(address);
    case DeviceKind::None: break;
  }
  return nullptr;
}

int RealWaitMs(DWORD platformMs) {
  const double scale = host::ClockScale();
  if (!std::isfinite(scale) || scale <= 0) return 0;
  // At scale 2, 5000 ms lasts 2500. Rounding up keeps a short wait from becoming 0, and the
  // ten-minute cap keeps the result within int.
  const double real = platformMs / scale;
  return real > 600000 ? 600000 : static_cast<int>(std::ceil(real));
}

}  // namespace port
