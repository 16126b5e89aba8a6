/*
 * Turns the bytes of a .bmp file into a picture whose rows run from the top down. DecodeBitmapFile
 * first settles where the file ends, then holds headers, palette and dots against that end; a
 * failed check leaves through Refuse with an error code. Memory is set aside only after these
 * checks and is bounded by kMaxPictureBytes. Rows that keep their depth are copied whole, while
 * the others go dot by dot through IndexAt and the palette into blue, green and red bytes.
 */
#include "platform/window/bitmap_file.h"

#include <cstdint>
#include <cstring>

#include "win/errors.h"

namespace window {
namespace {

// Far beyond any preview or logo, and within what the engine makes a bitmap of.
constexpr LONG kMaxSide = 32768;
// Limits the decoded size, since expanding can multiply it: 32768 by 32768 one-bit dots take 128
// MiB, but 3 GiB at 24 bits.
constexpr std::uint64_t kMaxPictureBytes = std::uint64_t{256} << 20;

// Copies because the offset may not be aligned for T; the information header starts at byte 14.
// The caller must have checked the range.
template <class T>
T Read(const BYTE* data, std::size_t at) {
  T value;
  std::memcpy(&value, data + at, sizeof value);
  return value;
}

bool Refuse(DWORD code, DWORD* error) {
  *error = code;
  return false;
}

// Rows are padded to whole 32-bit words: 10 dots of 24 bits are 240 bits, giving 8 words or 32
// bytes.
LONG RowBytes(LONG width, WORD bitCount) {
  return static_cast<LONG>(((static_cast<std::uint64_t>(width) * bitCount + 31) / 32) * 4);
}

// The palette index of dot x of a row of 1, 4 or 8 bits.
unsigned IndexAt(const BYTE* row, LONG x, WORD bitCount) {
  // The leftmost dot sits in the highest bits: at one bit, x = 10 is byte 1 shifted right by 5.
  switch (bitCount) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4);
    default: return row[x];
  }
}

}  // namespace

bool DecodeBitmapFile(const BYTE* data, std::size_t size, bool expand, BitmapPicture* picture, DWORD* error) {
  constexpr std::size_t kFileHeader = sizeof(BITMAPFILEHEADER);
  if (data == nullptr || size < kFileHeader + sizeof(BITMAPINFOHEADER)) return Refuse(ERROR_INVALID_DATA, error);
  BITMAPFILEHEADER file = Read<BITMAPFILEHEADER>(data, 0);
  if (file.bfType != 0x4D42) return Refuse(ERROR_INVALID_DATA, error);  // "BM"
  // Everything the file describes must lie within the length it states, and that within its bytes.
  if (file.bfSize > size) return Refuse(ERROR_INVALID_DATA, error);
  // A stated size of 0 means the real length is used.
  const std::uint64_t end = file.bfSize != 0 ? file.bfSize : size;
  DWORD infoSize = Read<DWORD>(data, kFileHeader);
  if (infoSize < sizeof(BITMAPINFOHEADER)) {
    // The old 12-byte core header is not offered; anything else shorter is not a picture.
    return Refuse(infoSize == 12 ? ERROR_NOT_SUPPORTED : ERROR_INVALID_DATA, error);
  }
  if (kFileHeader + static_cast<std::uint64_t>(infoSize) > end) return Refuse(ERROR_INVALID_DATA, error);
  BITMAPINFOHEADER info = Read<BITMAPINFOHEADER>(data, kFileHeader);
  if (info.biPlanes != 1) return Refuse(ERROR_INVALID_DATA, error);
  if (info.biCompression != BI_RGB) return Refuse(ERROR_NOT_SUPPORTED, error);
  WORD bits = info.biBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return Refuse(ERROR_NOT_SUPPORTED, error);
  // The range is checked before the height is negated below, as the smallest LONG has no positive
  // counterpart.
  if (info.biWidth <= 0 || info.biWidth > kMaxSide || info.biHeight == 0 || info.biHeight < -kMaxSide ||
      info.biHeight > kMaxSide) {
    return Refuse(ERROR_INVALID_DATA, error);
  }
  const LONG width = info.biWidth;
  const LONG height = info.biHeight < 0 ? -info.biHeight : info.biHeight;
  const bool topDown = info.biHeight < 0;

  // The palette follows the information header and ends before the dots begin.
  const std::uint64_t paletteAt = kFileHeader + static_cast<std::uint64_t>(infoSize);
  std::uint64_t entries = 0;
  if (bits <= 8) {
    std::uint64_t most = std::uint64_t{1} << bits;
    if (info.biClrUsed > most) return Refuse(ERROR_INVALID_DATA, error);
    // A count of 0 stands for the full palette, such as 16 entries at 4 bits.
    entries = info.biClrUsed != 0 ? info.biClrUsed : most;
  }
  const std::uint64_t paletteEnd = paletteAt + entries * sizeof(RGBQUAD);
  const LONG fileStride = RowBytes(width, bits);
  const std::uint64_t pixelBytes = static_cast<std::uint64_t>(fileStride) * static_cast<std::uint64_t>(height);
  // The sums are 64-bit, so large offsets cannot wrap. A gap between palette and dots is allowed.
  if (file.bfOffBits < paletteEnd || file.bfOffBits + pixelBytes > end) return Refuse(ERROR_INVALID_DATA, error);

  // Built locally, so a refused file leaves the caller's picture untouched.
  BitmapPicture out;
  out.width = width;
  out.height = height;
  out.bitCount = bits == 1 && !expand ? 1 : 24;
  out.stride = RowBytes(width, out.bitCount);
  std::uint64_t outBytes = static_cast<std::uint64_t>(out.stride) * static_cast<std::uint64_t>(height);
  if (outBytes > kMaxPictureBytes) return Refuse(ERROR_NOT_SUPPORTED, error);
  std::vector<RGBQUAD> palette(static_cast<std::size_t>(entries));
  if (entries > 0) std::memcpy(palette.data(), data + paletteAt, palette.size() * sizeof(RGBQUAD));
  const RGBQUAD black{0, 0, 0, 0};
  for (int i = 0; i < 2; ++i) out.colors[i] = static_cast<std::size_t>(i) < palette.size() ? palette[i] : black;

  out.rows.assign(static_cast<std::size_t>(outBytes), 0);
  const BYTE* pixels = data + file.bfOffBits;
  for (LONG y = 0; y < height; ++y) {
    // In a bottom-up file of 3 rows, output row 0 comes from file row 2.
    const LONG fileRow = topDown ? y : height - 1 - y;
    const BYTE* in = pixels + static_cast<std::size_t>(fileRow) * static_cast<std::size_t>(fileStride);
    BYTE* row = out.rows.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(out.stride);
    if (bits == out.bitCount) {
      std::memcpy(row, in, static_cast<std::size_t>(RowBytes(width, bits)));
      continue;
    }
    for (LONG x = 0; x < width; ++x) {
      unsigned index = IndexAt(in, x, bits);
      const RGBQUAD& c = index < palette.size() ? palette[index] : black;
      BYTE* dot = row + static_cast<std::size_t>(x) * 3;
      dot[0] = c.rgbBlue;
      dot[1] = c.rgbGreen;
      dot[2] = c.rgbRed;
    }
  }
  *picture = std::move(out);
  return true;
}

}  // namespace window
