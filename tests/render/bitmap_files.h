// One-bit bitmap files built in memory for the varnish tests, and a file reader that serves them.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "render/platform_seams.h"
#include "win/types.h"

namespace render_test {

// A BMP file of width x height dots; black(x, y) in upright coordinates (row 0 on top). Bit value 0
// is black; `table` gives the two colour table entries as 0x00RRGGBB.
inline std::vector<BYTE> MakeOneBitBmp(int width, int height, const std::function<bool(int, int)>& black,
                                       bool topDown = false, unsigned table0 = 0x000000, unsigned table1 = 0xFFFFFF) {
  const std::size_t stride = (static_cast<std::size_t>(width) + 31) / 32 * 4;
  const std::size_t bitsSize = stride * static_cast<std::size_t>(height);
  std::vector<BYTE> f(62 + bitsSize, 0);
  auto put16 = [&](std::size_t at, unsigned v) {
    f[at] = BYTE(v);
    f[at + 1] = BYTE(v >> 8);
  };
  auto put32 = [&](std::size_t at, unsigned v) {
    for (int i = 0; i < 4; ++i) f[at + i] = BYTE(v >> (8 * i));
  };
  f[0] = 'B';
  f[1] = 'M';
  put32(2, static_cast<unsigned>(f.size()));
  put32(10, 62);
  put32(14, 40);
  put32(18, static_cast<unsigned>(width));
  put32(22, static_cast<unsigned>(topDown ? -height : height));
  put16(26, 1);
  put16(28, 1);
  put32(34, static_cast<unsigned>(bitsSize));
  put32(38, 11811);
  put32(42, 11811);
  put32(46, 2);
  put32(54, table0);
  put32(58, table1);
  for (int y = 0; y < height; ++y) {
    BYTE* row = f.data() + 62 + stride * static_cast<std::size_t>(topDown ? y : height - 1 - y);
    std::fill(row, row + stride, BYTE{0xFF});
    for (int x = 0; x < width; ++x)
      if (black(x, y)) row[x >> 3] &= static_cast<BYTE>(~(0x80 >> (x & 7)));
  }
  return f;
}

// Files the driver may read, by path.
inline std::map<std::u16string, std::vector<BYTE>>& FakeFiles() {
  static std::map<std::u16string, std::vector<BYTE>> files;
  return files;
}

inline bool ReadFakeFile(LPCWSTR path, std::size_t limit, std::vector<BYTE>* bytes) {
  auto it = FakeFiles().find(path);
  if (it == FakeFiles().end() || it->second.size() > limit) return false;
  *bytes = it->second;
  return true;
}

inline void InstallFakeFiles() {
  FakeFiles().clear();
  render::Seams().readFile = ReadFakeFile;
}

}  // namespace render_test
