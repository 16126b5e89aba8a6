/*
 * Checks a bitmap's headers and then points the picture into the caller's bytes without copying,
 * so those bytes must outlive it. The picture is filled only after the last check; a refused file
 * leaves it untouched. Numbers are built byte by byte, lowest first, so alignment and the
 * machine's byte order do not matter.
 */
#include "render/bmp_reader.h"

#include <cstdint>
#include <cstring>

namespace render {
namespace {

inline constexpr std::size_t kFileHeaderBytes = 14;
inline constexpr std::size_t kInfoHeaderBytes = 40;
inline constexpr std::size_t kColorTableBytes = 2 * 4;
// 14 + 40 + 8 = 62 bytes; a file at least this long covers every header field read below.
inline constexpr std::size_t kFirstBitsOffset = kFileHeaderBytes + kInfoHeaderBytes + kColorTableBytes;

std::uint16_t Word(const BYTE* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t Dword(const BYTE* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::int32_t Long(const BYTE* p) {
  const std::uint32_t u = Dword(p);
  std::int32_t v;
  std::memcpy(&v, &u, sizeof v);
  return v;
}

}  // namespace

bool ParseOneBitBitmap(const BYTE* file, std::size_t size, OneBitPicture* picture) {
  if (!file || !picture || size < kFirstBitsOffset) return false;
  if (file[0] != 'B' || file[1] != 'M') return false;
  // The file header's own size must be what is there; a longer claim is a truncated or lying file.
  const std::uint32_t fileSize = Dword(file + 2);
  const std::uint32_t bitsOffset = Dword(file + 10);
  if (fileSize < kFirstBitsOffset || fileSize > size) return false;
  const BYTE* info = file + kFileHeaderBytes;
  if (Dword(info) != kInfoHeaderBytes) return false;
  const std::int32_t width = Long(info + 4);
  const std::int32_t height = Long(info + 8);
  const std::uint16_t planes = Word(info + 12);
  const std::uint16_t bitCount = Word(info + 14);
  const std::uint32_t compression = Dword(info + 16);
  const std::uint32_t colorsUsed = Dword(info + 32);
  if (planes != 1 || bitCount != 1 || compression != 0) return false;
  if (colorsUsed != 0 && colorsUsed != 2) return false;
  // INT32_MIN is refused because its positive counterpart does not fit the picture's int height.
  if (width <= 0 || height == 0 || height == INT32_MIN) return false;
  // The bits follow the two-entry colour table, or lie further on where the header says so.
  if (bitsOffset < kFirstBitsOffset || bitsOffset > fileSize) return false;
  const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -static_cast<std::int64_t>(height) : height);
  // Rows are padded to four bytes: 32 dots take 4 bytes, 33 take 8.
  const std::uint64_t stride = (static_cast<std::uint64_t>(width) + 31) / 32 * 4;
  // Both factors are 64-bit and their product stays below 2^59, so a huge claimed size cannot wrap
  // round and pass.
  if (stride * rows > static_cast<std::uint64_t>(fileSize - bitsOffset)) return false;
  picture->bits = file + bitsOffset;
  picture->stride = static_cast<std::size_t>(stride);
  picture->width = width;
  picture->height = static_cast<int>(rows);
  picture->topDown = height < 0;
  return true;
}

}  // namespace render
