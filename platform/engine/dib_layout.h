// The row layout of an application's device-independent bitmap, checked once for every call that takes one.
#pragma once

#include <cstddef>
#include <vector>

#include "win/gdi.h"

namespace gdi {

struct DibLayout {
  LONG width = 0;
  LONG height = 0;  // rows, always positive
  bool topDown = false;
  ULONG format = 0;  // BMF_1BPP or BMF_24BPP
  LONG stride = 0;   // bytes per row, whole 32-bit words
  std::size_t bytes = 0;
};

// The layouts the engine draws: one plane, 1 or 24 bits, uncompressed, sides within the engine's limits.
// False with the last error ERROR_INVALID_PARAMETER otherwise.
bool DibLayoutOf(const BITMAPINFOHEADER& header, DibLayout* layout);

// The two colours (0x00BBGGRR) of a one-bit picture: its table (entries it lacks are black, then white).
std::vector<ULONG> DibColors(const BITMAPINFO* info);

}  // namespace gdi
