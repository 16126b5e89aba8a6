// Memory device contexts and bitmaps: drawing into a selected bitmap, reading its rows back, and
// blitting and stretching between DCs, through the driver's hooks where a driver DC is the target.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/engine/driver_fixture.h"
#include "win/gdi.h"

namespace enginetest {
namespace {

using testdriver::HookRecord;

constexpr ULONG kGreen = 0x00FF00;
constexpr ULONG kBlue = 0xFF0000;

struct DibInfo {
  BITMAPINFOHEADER header;
  RGBQUAD colors[2];
};

DibInfo Info(LONG width, LONG height, WORD bits) {
  DibInfo info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biHeight = height;
  info.header.biPlanes = 1;
  info.header.biBitCount = bits;
  info.header.biCompression = BI_RGB;
  if (bits == 1) info.colors[1] = RGBQUAD{255, 255, 255, 0};
  return info;
}

BITMAPINFO* Bmi(DibInfo& info) { return reinterpret_cast<BITMAPINFO*>(&info); }

// A dot of a 24-bit DIB as 0x00BBGGRR, rows counted from the top of the picture.
ULONG DibAt(const std::vector<BYTE>& bits, LONG width, LONG height, bool topDown, LONG x, LONG y) {
  LONG stride = (width * 3 + 3) & ~3;
  LONG row = topDown ? y : height - 1 - y;
  const BYTE* p = bits.data() + row * stride + x * 3;
  return static_cast<ULONG>(p[2]) | (static_cast<ULONG>(p[1]) << 8) | (static_cast<ULONG>(p[0]) << 16);
}

// A memory DC drawing into a fresh 24-bit DIB section, everything freed at the end of the test.
class MemoryCanvas {
 public:
  MemoryCanvas(LONG width, LONG height, HDC like = nullptr) : width_(width), height_(height) {
    dc_ = CreateCompatibleDC(like);
    DibInfo info = Info(width, height, 24);
    bitmap_ = CreateDIBSection(dc_, Bmi(info), DIB_RGB_COLORS, &bits_, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
  }
  ~MemoryCanvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  MemoryCanvas(const MemoryCanvas&) = delete;
  MemoryCanvas& operator=(const MemoryCanvas&) = delete;

  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  void* bits() const { return bits_; }
  void Fill(ULONG color, RECT r) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc_, &r, brush);
    DeleteObject(brush);
  }
  void Fill(ULONG color) { Fill(color, RECT{0, 0, width_, height_}); }
  // Rows read back with GetDIBits, top-down.
  ULONG At(LONG x, LONG y) const {
    DibInfo info = Info(width_, -height_, 24);
    std::vector<BYTE> rows(static_cast<size_t>(((width_ * 3 + 3) & ~3) * height_));
    if (GetDIBits(dc_, bitmap_, 0, static_cast<UINT>(height_), rows.data(), Bmi(info), DIB_RGB_COLORS) != height_) {
      return 0xFFFFFFFFu;
    }
    return DibAt(rows, width_, height_, true, x, y);
  }

 private:
  LONG width_;
  LONG height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  void* bits_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

TEST(MemoryDc, DrawingLandsInTheSelectedBitmapAndReadsBackInEitherRowOrder) {
  MemoryCanvas canvas(6, 4);
  ASSERT_NE(canvas.dc(), nullptr);
  ASSERT_NE(canvas.bitmap(), nullptr);
  canvas.Fill(kWhite);
  canvas.Fill(kRed, RECT{1, 0, 3, 1});  // top row, dots 1 and 2
  HGDIOBJ pen = SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
  HBRUSH blue = CreateSolidBrush(kBlue);
  HGDIOBJ oldBrush = SelectObject(canvas.dc(), blue);
  // The null pen leaves right and bottom edges out, as GDI draws rectangles.
  EXPECT_TRUE(Rectangle(canvas.dc(), 4, 2, 6, 4));
  SelectObject(canvas.dc(), oldBrush);
  SelectObject(canvas.dc(), pen);
  DeleteObject(blue);

  for (bool topDown : {false, true}) {
    SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
    DibInfo info = Info(6, topDown ? -4 : 4, 24);
    std::vector<BYTE> rows(20 * 4, 0xAB);
    ASSERT_EQ(GetDIBits(canvas.dc(), canvas.bitmap(), 0, 4, rows.data(), Bmi(info), DIB_RGB_COLORS), 4);
    EXPECT_EQ(info.header.biSizeImage, 80u);
    EXPECT_EQ(DibAt(rows, 6, 4, topDown, 0, 0), kWhite);
    EXPECT_EQ(DibAt(rows, 6, 4, topDown, 1, 0), kRed);
    EXPECT_EQ(DibAt(rows, 6, 4, topDown, 2, 0), kRed);
    EXPECT_EQ(DibAt(rows, 6, 4, topDown, 1, 1), kWhite);
    EXPECT_EQ(DibAt(rows, 6, 4, topDown, 4, 2), kBlue);
    EXPECT_EQ(DibAt(rows, 6, 4, topDown, 5, 3), kWhite);
    EXPECT_EQ(DibAt(rows, 6, 4, topDown, 3, 3), kWhite);
  }
  // Text and shapes are drawn by the engine itself: a memory DC has no driver to hook them.
  MemoryCanvas text(40, 30);
  text.Fill(kWhite);
  SetBkMode(text.dc(), TRANSPARENT);
  EXPECT_TRUE(TextOutW(text.dc(), 2, 2, u"W", 1));
  EXPECT_TRUE(Ellipse(text.dc(), 20, 5, 38, 28));
  int dark = 0;
  for (LONG y = 0; y < 30; ++y)
    for (LONG x = 0; x < 20; ++x) dark += text.At(x, y) == kBlack ? 1 : 0;
  EXPECT_GT(dark, 5);
  EXPECT_EQ(text.At(29, 16), kWhite);  // inside the ellipse: the white brush
  EXPECT_EQ(text.At(20, 16), kBlack);  // its outline: the black pen

  // The section's own bits are the bitmap: bottom-up, the top row last.
  std::vector<BYTE> direct(static_cast<BYTE*>(canvas.bits()), static_cast<BYTE*>(canvas.bits()) + 80);
  EXPECT_EQ(DibAt(direct, 6, 4, false, 1, 0), kRed);
}

TEST(MemoryDc, ScanLinesOfABandCountFromTheBottomOfABottomUpDib) {
  MemoryCanvas canvas(2, 4);
  canvas.Fill(kWhite);
  canvas.Fill(kRed, RECT{0, 3, 2, 4});    // bottom row
  canvas.Fill(kGreen, RECT{0, 2, 2, 3});  // the one above
  DibInfo info = Info(2, 4, 24);
  std::vector<BYTE> band(8 * 2, 0);
  // Scan lines 0 and 1 of a bottom-up DIB are the bottom two rows, the bottom one first in memory.
  ASSERT_EQ(GetDIBits(canvas.dc(), canvas.bitmap(), 0, 2, band.data(), Bmi(info), DIB_RGB_COLORS), 2);
  EXPECT_EQ(DibAt(band, 2, 2, false, 0, 1), kRed);
  EXPECT_EQ(DibAt(band, 2, 2, false, 0, 0), kGreen);
  // A band running past the top is cut to the rows that exist.
  EXPECT_EQ(GetDIBits(canvas.dc(), canvas.bitmap(), 3, 5, band.data(), Bmi(info), DIB_RGB_COLORS), 1);
  EXPECT_EQ(GetDIBits(canvas.dc(), canvas.bitmap(), 4, 1, band.data(), Bmi(info), DIB_RGB_COLORS), 0);

  // SetDIBits writes a band the same way: one blue line at scan line 3 (the top row).
  std::vector<BYTE> line(8, 0);
  line[0] = line[3] = 0xFF;  // blue, blue
  EXPECT_EQ(SetDIBits(canvas.dc(), canvas.bitmap(), 3, 1, line.data(), Bmi(info), DIB_RGB_COLORS), 1);
  EXPECT_EQ(canvas.At(0, 0), kBlue);
  EXPECT_EQ(canvas.At(1, 0), kBlue);
  EXPECT_EQ(canvas.At(0, 1), kWhite);
  EXPECT_EQ(canvas.At(0, 3), kRed);
}

TEST(MemoryDc, HeaderQueriesAndOneBitReadBack) {
  MemoryCanvas canvas(9, 2);
  canvas.Fill(kBlack);
  canvas.Fill(RGB(200, 200, 200), RECT{0, 0, 1, 2});
  canvas.Fill(RGB(40, 40, 40), RECT{8, 0, 9, 2});
  BITMAPINFOHEADER query{};
  query.biSize = sizeof query;
  ASSERT_EQ(GetDIBits(canvas.dc(), canvas.bitmap(), 0, 2, nullptr, reinterpret_cast<BITMAPINFO*>(&query),
                      DIB_RGB_COLORS),
            2);
  EXPECT_EQ(query.biWidth, 9);
  EXPECT_EQ(query.biHeight, 2);
  EXPECT_EQ(query.biBitCount, 24);
  EXPECT_EQ(query.biSizeImage, 2u * 28u);

  // Into one bit: light dots set, dark ones clear, and the table says black and white.
  DibInfo info = Info(9, 2, 1);
  std::memset(info.colors, 0x55, sizeof info.colors);
  std::vector<BYTE> bits(8, 0xEE);
  ASSERT_EQ(GetDIBits(canvas.dc(), canvas.bitmap(), 0, 2, bits.data(), Bmi(info), DIB_RGB_COLORS), 2);
  EXPECT_EQ(bits[0] & 0x80, 0x80);
  EXPECT_EQ(bits[0] & 0x7F, 0);
  EXPECT_EQ(bits[1] & 0x80, 0);
  EXPECT_EQ(info.colors[0].rgbRed, 0);
  EXPECT_EQ(info.colors[1].rgbRed, 255);
  EXPECT_EQ(info.colors[1].rgbBlue, 255);
}

TEST(MemoryDc, NewMemoryDcsHoldAOneDotMonochromeBitmapAndBitmapsDescribeThemselves) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASDISPLAY);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
  HBITMAP mono = CreateCompatibleBitmap(dc, 16, 3);  // compatible with the one-dot monochrome bitmap
  BITMAP bm{};
  ASSERT_EQ(GetObjectW(mono, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 16);
  EXPECT_EQ(bm.bmHeight, 3);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  EXPECT_EQ(bm.bmPlanes, 1);
  EXPECT_EQ(bm.bmWidthBytes, 4);
  EXPECT_EQ(bm.bmBits, nullptr);
  EXPECT_EQ(GetObjectW(mono, 0, nullptr), static_cast<int>(sizeof(BITMAP)));

  DibInfo info = Info(5, -2, 24);
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(dc, Bmi(info), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(GetObjectW(dib, 0, nullptr), static_cast<int>(sizeof(DIBSECTION)));
  DIBSECTION ds{};
  ASSERT_EQ(GetObjectW(dib, sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(ds.dsBm.bmBits, bits);
  EXPECT_EQ(ds.dsBm.bmBitsPixel, 24);
  EXPECT_EQ(ds.dsBm.bmWidthBytes, 16);
  EXPECT_EQ(ds.dsBmih.biHeight, -2);
  EXPECT_EQ(ds.dsBmih.biSizeImage, 32u);
  ASSERT_EQ(GetObjectW(dib, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmBits, bits);
  SetLastError(12345);
  EXPECT_EQ(GetObjectW(dib, 4, &bm), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  // With a colour bitmap selected, compatible bitmaps are colour ones; a size of 0 gives one mono dot.
  HGDIOBJ first = SelectObject(dc, dib);
  ASSERT_NE(first, nullptr);
  HBITMAP colour = CreateCompatibleBitmap(dc, 2, 2);
  ASSERT_EQ(GetObjectW(colour, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmBitsPixel, 24);
  HBITMAP dot = CreateCompatibleBitmap(dc, 0, 7);
  ASSERT_EQ(GetObjectW(dot, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 1);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  // The DC's own bitmap is not the application's to delete.
  EXPECT_TRUE(DeleteObject(first));
  EXPECT_EQ(SelectObject(dc, first), dib);
  for (HBITMAP b : {mono, dib, colour, dot}) EXPECT_TRUE(DeleteObject(b));
  EXPECT_TRUE(DeleteDC(dc));
}

TEST(MemoryDc, ABitmapIsDrawnThroughOneDcAtATimeAndFreedOnlyWhenNoneHoldsIt) {
  HDC a = CreateCompatibleDC(nullptr);
  HDC b = CreateCompatibleDC(a);
  HBITMAP bitmap = CreateCompatibleBitmap(a, 4, 4);
  ASSERT_NE(SelectObject(a, bitmap), nullptr);
  SetLastError(12345);
  EXPECT_EQ(SelectObject(b, bitmap), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUSY));
  SetLastError(12345);
  EXPECT_FALSE(DeleteObject(bitmap));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUSY));
  // Deleting the DC gives the bitmap free.
  EXPECT_TRUE(DeleteDC(a));
  HGDIOBJ own = SelectObject(b, bitmap);
  EXPECT_NE(own, nullptr);
  EXPECT_EQ(SelectObject(b, own), bitmap);
  EXPECT_TRUE(DeleteObject(bitmap));
  // Memory DCs print nothing.
  DOCINFOW doc{sizeof(DOCINFOW), u"x", nullptr, nullptr, 0};
  EXPECT_EQ(StartDocW(b, &doc), SP_ERROR);
  EXPECT_TRUE(DeleteDC(b));
  SetLastError(12345);
  EXPECT_FALSE(DeleteDC(b));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(MemoryDc, BadBitmapsAndHandlesAreRefused) {
  struct Case {
    const char* what;
    WORD bits;
    LONG width;
    LONG height;
    DWORD compression;
    DWORD error;
  };
  const Case cases[] = {
      {"eight bits", 8, 4, 4, BI_RGB, ERROR_INVALID_PARAMETER},
      {"thirty-two bits", 32, 4, 4, BI_RGB, ERROR_INVALID_PARAMETER},
      {"compressed", 24, 4, 4, BI_RLE8, ERROR_INVALID_PARAMETER},
      {"no width", 24, 0, 4, BI_RGB, ERROR_INVALID_PARAMETER},
      {"no height", 24, 4, 0, BI_RGB, ERROR_INVALID_PARAMETER},
      {"too wide", 24, 40000, 1, BI_RGB, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DibInfo info = Info(c.width, c.height, c.bits);
    info.header.biCompression = c.compression;
    void* bits = reinterpret_cast<void*>(0x1);
    SetLastError(12345);
    EXPECT_EQ(CreateDIBSection(nullptr, Bmi(info), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(bits, nullptr);
  }
  DibInfo info = Info(4, 4, 24);
  SetLastError(12345);
  EXPECT_EQ(CreateDIBSection(nullptr, Bmi(info), DIB_RGB_COLORS, nullptr, reinterpret_cast<HANDLE>(0x10), 0),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  SetLastError(12345);
  EXPECT_EQ(CreateCompatibleDC(reinterpret_cast<HDC>(0x77)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  MemoryCanvas canvas(4, 4);
  // Rows are copied, not stretched: a DIB of another size is refused.
  DibInfo other = Info(5, 4, 24);
  std::vector<BYTE> rows(64, 0);
  SetLastError(12345);
  EXPECT_EQ(GetDIBits(canvas.dc(), canvas.bitmap(), 0, 4, rows.data(), Bmi(other), DIB_RGB_COLORS), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(12345);
  EXPECT_EQ(GetDIBits(canvas.dc(), reinterpret_cast<HBITMAP>(canvas.dc()), 0, 4, rows.data(), Bmi(info),
                      DIB_RGB_COLORS),
            0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  SetLastError(12345);
  EXPECT_FALSE(BitBlt(canvas.dc(), 0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));  // a copy needs a source
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  SetLastError(12345);
  EXPECT_FALSE(StretchBlt(canvas.dc(), 0, 0, 0x7FFFFFF, 2, canvas.dc(), 0, 0, 1, 1, SRCCOPY));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(12345);
  EXPECT_EQ(GetObjectW(GetStockObject(BLACK_BRUSH), 0, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
}

TEST(Blits, RasterOperationsCombineSourceDestinationAndBrush) {
  // Destination dots: white, black; source dots: red, red. Pattern: the DC's green brush.
  struct Case {
    const char* what;
    DWORD rop;
    ULONG overWhite;
    ULONG overBlack;
  };
  const Case cases[] = {
      {"SRCCOPY", SRCCOPY, kRed, kRed},
      {"SRCAND", SRCAND, kRed, kBlack},
      {"SRCPAINT", SRCPAINT, kWhite, kRed},
      {"SRCINVERT", SRCINVERT, 0xFFFF00, kRed},
      {"NOTSRCCOPY", NOTSRCCOPY, 0xFFFF00, 0xFFFF00},
      {"DSTINVERT", DSTINVERT, kBlack, kWhite},
      {"PATCOPY", PATCOPY, kGreen, kGreen},
      {"PATINVERT", PATINVERT, 0xFF00FF, kGreen},
      {"BLACKNESS", BLACKNESS, kBlack, kBlack},
      {"WHITENESS", WHITENESS, kWhite, kWhite},
  };
  MemoryCanvas source(2, 1);
  source.Fill(kRed);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryCanvas target(4, 1);
    target.Fill(kWhite, RECT{0, 0, 1, 1});
    target.Fill(kBlack, RECT{1, 0, 2, 1});
    HBRUSH green = CreateSolidBrush(kGreen);
    HGDIOBJ old = SelectObject(target.dc(), green);
    EXPECT_TRUE(BitBlt(target.dc(), 0, 0, 2, 1, source.dc(), 0, 0, c.rop));
    SelectObject(target.dc(), old);
    DeleteObject(green);
    EXPECT_EQ(target.At(0, 0), c.overWhite);
    EXPECT_EQ(target.At(1, 0), c.overBlack);
    EXPECT_EQ(target.At(2, 0), kBlack);  // outside the blit: untouched
  }
}

TEST(Blits, StretchingIsNearestNeighbourAndNegativeSizesMirror) {
  // Source 2 x 2: red green / blue white.
  MemoryCanvas source(2, 2);
  source.Fill(kRed, RECT{0, 0, 1, 1});
  source.Fill(kGreen, RECT{1, 0, 2, 1});
  source.Fill(kBlue, RECT{0, 1, 1, 2});
  source.Fill(kWhite, RECT{1, 1, 2, 2});
  struct Case {
    const char* what;
    int x, y, w, h;  // destination
    int sx, sy, sw, sh;
    LONG px, py;
    ULONG expected;
  };
  const Case cases[] = {
      {"doubled, top left", 0, 0, 4, 4, 0, 0, 2, 2, 1, 1, kRed},
      {"doubled, top right", 0, 0, 4, 4, 0, 0, 2, 2, 3, 0, kGreen},
      {"doubled, bottom left", 0, 0, 4, 4, 0, 0, 2, 2, 0, 3, kBlue},
      {"mirrored across", 4, 0, -4, 4, 0, 0, 2, 2, 0, 0, kGreen},
      {"mirrored down", 0, 4, 4, -4, 0, 0, 2, 2, 0, 0, kBlue},
      {"turned half round", 4, 4, -4, -4, 0, 0, 2, 2, 0, 0, kWhite},
      {"source mirrored", 0, 0, 4, 4, 2, 0, -2, 2, 0, 0, kGreen},
      {"one dot spread", 0, 0, 4, 4, 1, 1, 1, 1, 2, 2, kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryCanvas target(4, 4);
    target.Fill(kBlack);
    EXPECT_TRUE(StretchBlt(target.dc(), c.x, c.y, c.w, c.h, source.dc(), c.sx, c.sy, c.sw, c.sh, SRCCOPY));
    EXPECT_EQ(target.At(c.px, c.py), c.expected);
  }
  // Shrinking 4 x 4 to 2 x 2 keeps the dot under each centre; another operation stretches, then combines.
  MemoryCanvas big(4, 4);
  big.Fill(kWhite);
  big.Fill(kRed, RECT{1, 1, 2, 2});
  MemoryCanvas small(2, 2);
  small.Fill(kBlack);
  EXPECT_EQ(SetStretchBltMode(small.dc(), HALFTONE), COLORONCOLOR);
  EXPECT_TRUE(StretchBlt(small.dc(), 0, 0, 2, 2, big.dc(), 0, 0, 4, 4, SRCCOPY));
  EXPECT_EQ(small.At(0, 0), kRed);
  EXPECT_EQ(small.At(1, 1), kWhite);
  small.Fill(kBlue);
  EXPECT_TRUE(StretchBlt(small.dc(), 0, 0, 2, 2, big.dc(), 0, 0, 4, 4, SRCAND));
  EXPECT_EQ(small.At(0, 0), kBlack);
  EXPECT_EQ(small.At(1, 1), kBlue);
}

TEST(Blits, OneBitSourcesShowTheirOwnColoursOrTheTargetsTextAndBackground) {
  // A one-bit DIB section with red for clear dots and blue for set ones.
  DibInfo info = Info(8, 1, 1);
  info.colors[0] = RGBQUAD{0, 0, 255, 0};
  info.colors[1] = RGBQUAD{255, 0, 0, 0};
  HDC monoDc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(monoDc, Bmi(info), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(section, nullptr);
  static_cast<BYTE*>(bits)[0] = 0x0F;  // four clear dots, four set
  HGDIOBJ old = SelectObject(monoDc, section);
  MemoryCanvas target(8, 2);
  EXPECT_TRUE(BitBlt(target.dc(), 0, 0, 8, 1, monoDc, 0, 0, SRCCOPY));
  EXPECT_EQ(target.At(0, 0), kRed);
  EXPECT_EQ(target.At(7, 0), kBlue);
  SelectObject(monoDc, old);

  // A monochrome device bitmap: clear dots in the text colour, set dots in the background colour.
  HBITMAP mono = CreateCompatibleBitmap(monoDc, 8, 1);
  old = SelectObject(monoDc, mono);
  RECT right{4, 0, 8, 1};
  FillRect(monoDc, &right, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetTextColor(target.dc(), kGreen);
  SetBkColor(target.dc(), kRed);
  EXPECT_TRUE(BitBlt(target.dc(), 0, 1, 8, 1, monoDc, 0, 0, SRCCOPY));
  EXPECT_EQ(target.At(0, 1), kGreen);
  EXPECT_EQ(target.At(7, 1), kRed);
  SelectObject(monoDc, old);
  DeleteObject(mono);
  DeleteObject(section);
  DeleteDC(monoDc);
}

TEST_F(DriverTest, BlitsFromAMemoryDcReachTheDriversHooks) {
  ASSERT_NE(Open(), nullptr);
  MemoryCanvas picture(4, 2, hdc);
  picture.Fill(kRed);
  picture.Fill(kBlue, RECT{0, 1, 4, 2});
  EXPECT_EQ(GetDeviceCaps(picture.dc(), LOGPIXELSX), 300);  // the capabilities of the DC it is made like
  ASSERT_TRUE(BitBlt(hdc, 10, 10, 4, 2, picture.dc(), 0, 0, SRCCOPY));
  std::vector<HookRecord> copies = Calls(INDEX_DrvCopyBits);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].sourceFormat, static_cast<ULONG>(BMF_24BPP));
  EXPECT_EQ(copies[0].dest.left, 10);
  EXPECT_EQ(copies[0].dest.right, 14);
  EXPECT_EQ(SurfaceAt(10, 10), kRed);
  EXPECT_EQ(SurfaceAt(13, 11), kBlue);

  ASSERT_TRUE(StretchBlt(hdc, 40, 40, 8, 8, picture.dc(), 0, 0, 4, 2, SRCCOPY));
  std::vector<HookRecord> stretches = Calls(INDEX_DrvStretchBlt);
  ASSERT_EQ(stretches.size(), 1u);
  EXPECT_EQ(stretches[0].dest.right, 48);
  EXPECT_EQ(stretches[0].source.right, 4);
  EXPECT_EQ(stretches[0].mode, static_cast<ULONG>(COLORONCOLOR));
  EXPECT_EQ(SurfaceAt(41, 41), kRed);
  EXPECT_EQ(SurfaceAt(47, 47), kBlue);

  // And back: the printer's surface is a source like any other.
  MemoryCanvas copy(4, 2, hdc);
  ASSERT_TRUE(BitBlt(copy.dc(), 0, 0, 4, 2, hdc, 10, 10, SRCCOPY));
  EXPECT_EQ(copy.At(0, 0), kRed);
  EXPECT_EQ(copy.At(3, 1), kBlue);
  // Only memory DCs take bitmaps.
  SetLastError(12345);
  EXPECT_EQ(SelectObject(hdc, copy.bitmap()), nullptr);
}

}  // namespace
}  // namespace enginetest
