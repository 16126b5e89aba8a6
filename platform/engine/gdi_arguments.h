// Argument checks shared by the application-side exports.
#pragma once

#include <initializer_list>

#include "platform/engine/device_context.h"
#include "win/errors.h"
#include "win/last_error.h"

namespace gdi {

// Far larger than any card or dialog, and small enough for the rasteriser's fixed point: larger ones are
// refused (last error ERROR_INVALID_PARAMETER).
inline constexpr long long kCoordinateLimit = 0x3FFFFF;

inline bool Coordinates(std::initializer_list<long long> values) {
  for (long long v : values) {
    if (v < -kCoordinateLimit || v > kCoordinateLimit) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
  }
  return true;
}

// The live DC of a handle, or null with the last error ERROR_INVALID_HANDLE.
inline DeviceContext* Dc(HDC hdc) {
  DeviceContext* dc = FindDc(hdc);
  if (dc == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return dc;
}

}  // namespace gdi
