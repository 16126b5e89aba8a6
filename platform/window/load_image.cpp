// LoadImageW for bitmaps: a .bmp file (or a module's bitmap resource) as a DIB section of the engine.
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/window/bitmap_file.h"
#include "win/dialog.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/gdi.h"
#include "win/kernel_objects.h"
#include "win/last_error.h"
#include "win/paint.h"

namespace window {
namespace {

// Far larger than any picture a dialog shows; larger files are not read into memory.
constexpr DWORD kMaxFileBytes = 64u << 20;
constexpr int kMaxSide = 32768;

struct FileCloser {
  void operator()(HANDLE h) const { CloseHandle(h); }
};
struct DcDeleter {
  void operator()(HDC dc) const { DeleteDC(dc); }
};
using DcHolder = std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter>;

HANDLE Fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

bool ReadWholeFile(LPCWSTR path, std::vector<BYTE>* bytes) {
  HANDLE handle =
      CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return false;
  std::unique_ptr<void, FileCloser> file(handle);
  DWORD high = 0;
  DWORD size = GetFileSize(handle, &high);
  if (size == INVALID_FILE_SIZE || high != 0 || size > kMaxFileBytes) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
  }
  bytes->resize(size);
  DWORD read = 0;
  if (size > 0 && !ReadFile(handle, bytes->data(), size, &read, nullptr)) return false;
  bytes->resize(read);  // a file that shrank while being read is taken as what was read
  return true;
}

struct DibHeader {
  BITMAPINFOHEADER header;
  RGBQUAD colors[2];
};

DibHeader HeaderOf(LONG width, LONG height, WORD bitCount, const RGBQUAD* colors) {
  DibHeader info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biHeight = height;  // bottom-up, as Windows makes loaded bitmaps
  info.header.biPlanes = 1;
  info.header.biBitCount = bitCount;
  info.header.biCompression = BI_RGB;
  if (bitCount == 1) {
    info.header.biClrUsed = 2;
    info.colors[0] = colors[0];
    info.colors[1] = colors[1];
  }
  return info;
}

HBITMAP SectionOf(const BitmapPicture& picture) {
  DibHeader info = HeaderOf(picture.width, picture.height, picture.bitCount, picture.colors);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits,
                                    nullptr, 0);
  if (bitmap == nullptr || bits == nullptr) return bitmap;
  // The section's rows run from the bottom; the picture's from the top.
  auto* out = static_cast<BYTE*>(bits);
  const std::size_t stride = static_cast<std::size_t>(picture.stride);
  for (LONG y = 0; y < picture.height; ++y) {
    std::memcpy(out + static_cast<std::size_t>(picture.height - 1 - y) * stride,
                picture.rows.data() + static_cast<std::size_t>(y) * stride, stride);
  }
  return bitmap;
}

// The picture stretched (nearest neighbour) and, for monochrome, reduced to one bit by the engine's own
// rule; the source is deleted either way.
HBITMAP Redrawn(HBITMAP source, const BitmapPicture& picture, LONG width, LONG height, WORD bitCount) {
  const RGBQUAD blackWhite[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  DibHeader info = HeaderOf(width, height, bitCount, picture.bitCount == 1 ? picture.colors : blackWhite);
  HBITMAP target =
      CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, nullptr, nullptr, 0);
  DcHolder from(CreateCompatibleDC(nullptr));
  DcHolder to(CreateCompatibleDC(nullptr));
  bool ok = target != nullptr && from != nullptr && to != nullptr;
  if (ok) {
    HGDIOBJ oldFrom = SelectObject(from.get(), source);
    HGDIOBJ oldTo = SelectObject(to.get(), target);
    SetStretchBltMode(to.get(), COLORONCOLOR);
    ok = oldFrom != nullptr && oldTo != nullptr &&
         StretchBlt(to.get(), 0, 0, width, height, from.get(), 0, 0, picture.width, picture.height, SRCCOPY);
    if (oldFrom != nullptr) SelectObject(from.get(), oldFrom);
    if (oldTo != nullptr) SelectObject(to.get(), oldTo);
  }
  DWORD error = GetLastError();
  DeleteObject(source);
  if (!ok) {
    if (target != nullptr) DeleteObject(target);
    SetLastError(error);
    return nullptr;
  }
  return target;
}

HANDLE LoadBitmapFile(LPCWSTR path, int cx, int cy, UINT flags) {
  std::vector<BYTE> bytes;
  if (!ReadWholeFile(path, &bytes)) return nullptr;
  const bool monochrome = (flags & LR_MONOCHROME) != 0;
  BitmapPicture picture;
  DWORD error = ERROR_SUCCESS;
  if (!DecodeBitmapFile(bytes.data(), bytes.size(), monochrome, &picture, &error)) return Fail(error);
  HBITMAP bitmap = SectionOf(picture);
  if (bitmap == nullptr) return nullptr;
  LONG width = cx != 0 ? cx : picture.width;
  LONG height = cy != 0 ? cy : picture.height;
  if (width == picture.width && height == picture.height && !monochrome) return bitmap;
  return Redrawn(bitmap, picture, width, height, monochrome ? 1 : picture.bitCount);
}

}  // namespace
}  // namespace window

extern "C" PLATFORM_API HANDLE WINAPI LoadImageW(HINSTANCE, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad) {
  if (type != IMAGE_BITMAP) return window::Fail(ERROR_NOT_SUPPORTED);  // icons and cursors are not offered
  if (name == nullptr || cx < 0 || cy < 0 || cx > window::kMaxSide || cy > window::kMaxSide) {
    return window::Fail(ERROR_INVALID_PARAMETER);
  }
  if ((fuLoad & LR_LOADFROMFILE) != 0) {
    if (IS_INTRESOURCE(name)) return window::Fail(ERROR_INVALID_PARAMETER);
    return window::LoadBitmapFile(name, cx, cy, fuLoad);
  }
  // The modules' resource tables hold string tables and dialog templates only: no bitmap resource exists.
  return window::Fail(ERROR_RESOURCE_NAME_NOT_FOUND_WINDOW);
}
