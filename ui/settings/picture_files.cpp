/*
 * Loads bitmap files into memory in a form GDI can draw. Each reader checks the headers and the
 * byte count first and fills the caller's picture only when all checks have passed, so a failure
 * leaves it as it was. The header handed out is adjusted to match the buffers kept beside it, not
 * the layout of the file.
 */
#include "ui/settings/picture_files.h"

#include <cstdlib>
#include <cstring>

#include "ui/file_bytes.h"
#include "common/wide_string.h"

namespace cardprops {
namespace {

constexpr std::size_t kFileHeaderBytes = sizeof(BITMAPFILEHEADER);
constexpr std::size_t kInfoHeaderBytes = sizeof(BITMAPINFOHEADER);
constexpr std::size_t kTwoColours = 2 * sizeof(RGBQUAD);
// A card-sized bitmap at a high resolution is a few megabytes; nothing sensible is larger.
constexpr std::size_t kLargestBitmap = std::size_t{64} << 20;
// Bounds the later arithmetic: at 32768 dots a row takes 4096 bytes, and 32768 such rows make 128
// MiB, which still fits a DWORD.
constexpr LONG kLargestSide = 32768;

// Copies instead of casting, because the information header starts at byte 14 and is not aligned
// there. The caller must have checked that the bytes reach at + sizeof(T).
template <typename T>
T Read(const std::string& bytes, std::size_t at) {
  T value{};
  std::memcpy(&value, bytes.data() + at, sizeof(T));
  return value;
}

bool IsBitmapFile(const std::string& bytes) { return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M'; }

}  // namespace

bool ReadPreviewPicture(const card::WideString& path, PreviewPicture* picture) {
  std::string bytes;
  // 14 + 40 + 30000 = 30054 bytes. A row of 100 pixels takes 300 bytes, already a multiple of
  // four, so there is no row padding to count.
  constexpr std::size_t kWhole = kFileHeaderBytes + kInfoHeaderBytes + kPreviewPixelBytes;
  if (!ReadFileBytes(path, kWhole, &bytes) || bytes.size() < kWhole || !IsBitmapFile(bytes)) return false;
  BITMAPINFOHEADER header = Read<BITMAPINFOHEADER>(bytes, kFileHeaderBytes);
  // A negative height means rows from the top down; both signs pass, and the sign stays in the
  // header for drawing.
  if (header.biSize < kInfoHeaderBytes || header.biWidth != kPreviewSide || std::labs(header.biHeight) != kPreviewSide ||
      header.biPlanes != 1 || header.biBitCount != 24 || header.biCompression != BI_RGB) {
    return false;
  }
  header.biSize = kInfoHeaderBytes;
  header.biSizeImage = static_cast<DWORD>(kPreviewPixelBytes);
  header.biClrUsed = 0;
  picture->header = header;
  const BYTE* start = reinterpret_cast<const BYTE*>(bytes.data()) + kFileHeaderBytes + kInfoHeaderBytes;
  picture->pixels.assign(start, start + kPreviewPixelBytes);
  return true;
}

BitmapCheck CheckOneBitBitmap(const card::WideString& path) {
  std::string bytes;
  if (!ReadFileBytes(path, kFileHeaderBytes + kInfoHeaderBytes, &bytes)) return BitmapCheck::Unreadable;
  // A file that opens but is too short for both headers counts as the wrong kind, not as
  // unreadable.
  if (bytes.size() < kFileHeaderBytes + kInfoHeaderBytes) return BitmapCheck::NotOneBit;
  BITMAPINFOHEADER header = Read<BITMAPINFOHEADER>(bytes, kFileHeaderBytes);
  return header.biBitCount == 1 ? BitmapCheck::OneBit : BitmapCheck::NotOneBit;
}

bool ReadOneBitPicture(const card::WideString& path, OneBitPicture* picture) {
  std::string head;
  if (!ReadFileBytes(path, kFileHeaderBytes, &head) || head.size() < kFileHeaderBytes) return false;
  // The size comes from the file itself, so it is held between 62 bytes (both headers and two
  // colours) and 64 MiB before it decides how much to read.
  std::size_t fileSize = Read<BITMAPFILEHEADER>(head, 0).bfSize;
  if (fileSize < kFileHeaderBytes + kInfoHeaderBytes + kTwoColours || fileSize > kLargestBitmap) return false;
  std::string bytes;
  if (!ReadFileBytes(path, fileSize, &bytes) || bytes.size() < kFileHeaderBytes + kInfoHeaderBytes + kTwoColours) {
    return false;
  }
  BITMAPINFOHEADER header = Read<BITMAPINFOHEADER>(bytes, kFileHeaderBytes);
  if (header.biBitCount != 1 || header.biCompression != BI_RGB || header.biWidth <= 0 ||
      header.biWidth > kLargestSide || header.biHeight == 0 || std::labs(header.biHeight) > kLargestSide) {
    return false;
  }
  const std::size_t height = static_cast<std::size_t>(std::labs(header.biHeight));
  // Bitmap rows are padded to whole 32-bit words: a width of 1000 gives 1031 / 32 = 32 words, or
  // 128 bytes.
  const std::size_t stride = (static_cast<std::size_t>(header.biWidth) + 31) / 32 * 4;
  const std::size_t rowsAt = kFileHeaderBytes + kInfoHeaderBytes + kTwoColours;
  // The subtraction cannot wrap, since at least rowsAt bytes were required above.
  if (bytes.size() - rowsAt < stride * height) return false;

  // From here the header describes the info buffer: 40 bytes followed by exactly two colours. The
  // sign of biHeight is kept, so top-down files still draw the right way up.
  header.biSize = kInfoHeaderBytes;
  header.biPlanes = 1;
  header.biClrUsed = 2;
  header.biClrImportant = 0;
  header.biSizeImage = static_cast<DWORD>(stride * height);
  picture->info.assign(kInfoHeaderBytes + kTwoColours, 0);
  std::memcpy(picture->info.data(), &header, kInfoHeaderBytes);
  const RGBQUAD colours[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  std::memcpy(picture->info.data() + kInfoHeaderBytes, colours, kTwoColours);
  const BYTE* rows = reinterpret_cast<const BYTE*>(bytes.data()) + rowsAt;
  picture->rows.assign(rows, rows + stride * height);
  picture->width = header.biWidth;
  picture->height = static_cast<LONG>(height);
  return true;
}

}  // namespace cardprops
