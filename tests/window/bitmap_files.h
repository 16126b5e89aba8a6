// .bmp files written by the tests, byte for byte as a picture program would write them.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "win/gdi.h"

namespace windowtest {

// A picture of colours 0x00BBGGRR, top row first.
struct Picture {
  LONG width = 0;
  LONG height = 0;
  std::vector<ULONG> dots;
  ULONG At(LONG x, LONG y) const { return dots[static_cast<size_t>(y * width + x)]; }
};

// The file of a picture at 1, 4, 8 or 24 bits. Paletted files index the picture's colours in the order they
// first appear (the palette is padded with grey to its full size).
inline std::vector<BYTE> BitmapFileOf(const Picture& p, WORD bits, bool topDown) {
  std::vector<ULONG> palette;
  if (bits <= 8) {
    for (ULONG c : p.dots) {
      bool known = false;
      for (ULONG k : palette) known = known || k == c;
      if (!known) palette.push_back(c);
    }
    palette.resize(size_t{1} << bits, 0x808080);
  }
  const LONG stride = static_cast<LONG>(((static_cast<uint64_t>(p.width) * bits + 31) / 32) * 4);
  const uint32_t offBits = 14 + 40 + static_cast<uint32_t>(palette.size() * 4);
  const uint32_t fileSize = offBits + static_cast<uint32_t>(stride * p.height);
  std::vector<BYTE> out(fileSize, 0);
  BITMAPFILEHEADER file{0x4D42, fileSize, 0, 0, offBits};
  std::memcpy(out.data(), &file, 14);
  BITMAPINFOHEADER info{40, p.width, topDown ? -p.height : p.height, 1, bits, BI_RGB, 0, 2835, 2835, 0, 0};
  std::memcpy(out.data() + 14, &info, 40);
  for (size_t i = 0; i < palette.size(); ++i) {
    BYTE quad[4] = {GetBValue(palette[i]), GetGValue(palette[i]), GetRValue(palette[i]), 0};
    std::memcpy(out.data() + 54 + i * 4, quad, 4);
  }
  for (LONG y = 0; y < p.height; ++y) {
    BYTE* row = out.data() + offBits + static_cast<size_t>((topDown ? y : p.height - 1 - y) * stride);
    for (LONG x = 0; x < p.width; ++x) {
      ULONG c = p.At(x, y);
      if (bits == 24) {
        row[x * 3] = GetBValue(c);
        row[x * 3 + 1] = GetGValue(c);
        row[x * 3 + 2] = GetRValue(c);
        continue;
      }
      unsigned index = 0;
      while (palette[index] != c) ++index;
      if (bits == 8) row[x] = static_cast<BYTE>(index);
      if (bits == 4) row[x / 2] |= static_cast<BYTE>((x % 2) ? index : index << 4);
      if (bits == 1) row[x / 8] |= static_cast<BYTE>(index << (7 - x % 8));
    }
  }
  return out;
}

inline void SaveFile(const std::string& path, const std::vector<BYTE>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

template <class T>
void Poke(std::vector<BYTE>* bytes, size_t at, T value) {
  std::memcpy(bytes->data() + at, &value, sizeof value);
}

}  // namespace windowtest
