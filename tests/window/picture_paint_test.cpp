// Pictures loaded from .bmp files and painted into a dialog from a memory DC, as the settings dialogs'
// previews and the about dialog's logo are; what a person sees of them; files that must be refused; and
// where the controls of a template land.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/window.h"
#include "temp_system_root.h"
#include "tests/window/bitmap_files.h"
#include "tests/window/test_dialog_proc.h"
#include "win/dialog.h"
#include "win/errors.h"
#include "win/gdi.h"
#include "win/last_error.h"
#include "win/paint.h"

using windowtest::Picture;

namespace {

// Files built in memory by BitmapFileOf are saved under a temporary root and loaded with
// LoadImageW, then checked by their dots or by the pixels a scripted user sees once LogoProc has
// painted them. Other tests expect a given error code for a changed file or request, or compare
// control rectangles with the template's dialog units. Dialog procedures are plain functions, so
// they trade data with the tests through globals: logoPath goes in, logosDrawn and seen come out.
// A test sets these and queues its script before DialogBoxParamW, and reads the results after it
// returns.
constexpr ULONG kRed = RGB(255, 0, 0);
constexpr ULONG kGreen = RGB(0, 255, 0);
constexpr ULONG kBlue = RGB(0, 0, 255);
constexpr ULONG kWhite = RGB(255, 255, 255);
constexpr ULONG kBlack = RGB(0, 0, 0);
constexpr ULONG kYellow = RGB(255, 255, 0);
constexpr ULONG kBackground = 0x00F0F0F0;

// The logo area of the about dialog.
constexpr RECT kArea{11, 14, 11 + 78, 14 + 54};

std::u16string logoPath;
// Counts successful stretches, not paint messages, so a paint without a loadable file leaves it
// unchanged.
int logosDrawn = 0;

// Loads the picture on every paint and stretches it over the area from a memory DC.
INT_PTR CALLBACK LogoProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC hdc = BeginPaint(dialog, &ps);
      auto bitmap = static_cast<HBITMAP>(LoadImageW(nullptr, logoPath.c_str(), IMAGE_BITMAP, 0, 0,
                                                     LR_LOADFROMFILE | LR_DEFAULTSIZE | LR_CREATEDIBSECTION));
      // Without a bitmap the drawing is skipped, but control still reaches EndPaint, which must
      // pair with BeginPaint on both paths.
      if (bitmap != nullptr) {
        BITMAP bm{};
        // The source size is taken from the bitmap itself, so the whole picture fills the area
        // whatever its dimensions.
        GetObjectW(bitmap, sizeof bm, &bm);
        HDC memory = CreateCompatibleDC(hdc);
        HGDIOBJ old = SelectObject(memory, bitmap);
        // This mode does not average dots as HALFTONE does; the tests compare pixels for exact
        // equality with the picture's colours.
        SetStretchBltMode(hdc, COLORONCOLOR);
        if (StretchBlt(hdc, kArea.left, kArea.top, kArea.right - kArea.left, kArea.bottom - kArea.top, memory, 0, 0,
                       bm.bmWidth, bm.bmHeight, SRCCOPY)) {
          ++logosDrawn;
        }
        // The bitmap has to leave the memory DC before it is deleted, because GDI does not delete
        // a bitmap that is still selected. Putting the old object back first also lets the DC go
        // in its original state.
        SelectObject(memory, old);
        DeleteDC(memory);
        DeleteObject(bitmap);
      }
      EndPaint(dialog, &ps);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == 1605) EndDialog(dialog, 1);
      return TRUE;
    default: return FALSE;
  }
}

// The 4 x 2 pictures: four colours, or two for one bit.
Picture Sample(WORD bits) {
  Picture p;
  p.width = 4;
  p.height = 2;
  // The number of different colours must fit the depth. BitmapFileOf cuts its palette to 1 << bits
  // entries, two for one bit, so the dots of a third colour would have no index. In both pictures
  // the rows differ from each other, so a picture loaded upside down is noticed.
  if (bits == 1) {
    p.dots = {kRed, kBlue, kRed, kBlue, kBlue, kBlue, kRed, kRed};
  } else {
    p.dots = {kRed, kGreen, kBlue, kWhite, kBlack, kYellow, kWhite, kRed};
  }
  return p;
}

class PictureTest : public ::testing::Test {
 protected:
  // user_ belongs to the fixture, so the user installed before is kept and put back in TearDown,
  // before user_ is destroyed.
  void SetUp() override {
    previous_ = host::InstallUser(&user_);
    logosDrawn = 0;
  }
  void TearDown() override { host::InstallUser(previous_); }

  // Writes the file below the temporary root and returns its path in the 16-bit form that
  // LoadImageW takes.
  std::u16string Save(const std::string& name, const std::vector<BYTE>& bytes) {
    windowtest::SaveFile(root_.path() + "/" + name, bytes);
    return root_.Path16(name);
  }

  // Reads a loaded bitmap's dots through GetDIBits, top row first.
  static std::vector<ULONG> Dots(HBITMAP bitmap, LONG width, LONG height) {
    // The negative height asks for the top row first, the order of Picture::dots, and 24 bits has
    // paletted bitmaps turned into plain colours. The result can then be compared directly with a
    // picture.
    BITMAPINFOHEADER info{sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    // Rows are padded to a multiple of four bytes: a width of 4 needs 12 bytes and gets no
    // padding, while a width of 5 would need 15 and take 16.
    LONG stride = (width * 3 + 3) & ~3;
    std::vector<BYTE> rows(static_cast<size_t>(stride * height));
    std::vector<ULONG> out;
    // Unless all the rows arrive, the result stays empty, so a failed read cannot pass for a
    // picture of black dots.
    if (GetDIBits(nullptr, bitmap, 0, static_cast<UINT>(height), rows.data(), reinterpret_cast<BITMAPINFO*>(&info),
                  DIB_RGB_COLORS) != height) {
      return out;
    }
    for (LONG y = 0; y < height; ++y)
      for (LONG x = 0; x < width; ++x) {
        const BYTE* p = rows.data() + y * stride + x * 3;
        // The bytes of a 24-bit dot are stored blue, green, red, hence the reversed order.
        out.push_back(RGB(p[2], p[1], p[0]));
      }
    return out;
  }

  testsupport::TempSystemRoot root_;
  host::ScriptedWindowUser user_;
  host::User* previous_ = nullptr;
};

TEST_F(PictureTest, EveryDepthAndRowOrderIsStretchedIntoTheDialogAsItWasPainted) {
  for (WORD bits : {1, 4, 8, 24}) {
    for (bool topDown : {false, true}) {
      SCOPED_TRACE(std::to_string(bits) + (topDown ? " bits, top-down" : " bits, bottom-up"));
      Picture p = Sample(bits);
      logoPath = Save("logo.bmp", windowtest::BitmapFileOf(p, bits, topDown));
      // The script holds p by reference. That works because DialogBoxParamW runs the script within
      // the same pass of the loop, while p still exists.
      user_.PushDialog([&](host::DialogSession& d) {
        // The centre of each picture dot's share of the 78 x 54 area.
        for (LONG y = 0; y < 2; ++y) {
          for (LONG x = 0; x < 4; ++x) {
            // Adding half a share before dividing lands near the middle of each dot: 11 + (78 +
            // 39) / 4 gives 40 for the second column, and 14 + (54 + 27) / 2 gives 54 for the
            // second row. Sampling there keeps clear of the borders between colours.
            int px = kArea.left + static_cast<int>((x * 78 + 39) / 4);
            int py = kArea.top + static_cast<int>((y * 54 + 27) / 2);
            EXPECT_EQ(d.Pixel(px, py), p.At(x, y)) << "dot " << x << "," << y;
          }
        }
        EXPECT_EQ(d.Pixel(kArea.left, kArea.top), p.At(0, 0));
        // The right and bottom edges lie outside the area: 88, 67 is the last painted pixel, while
        // column 89 and row 68 must still show the background.
        EXPECT_EQ(d.Pixel(kArea.right - 1, kArea.bottom - 1), p.At(3, 1));
        EXPECT_EQ(d.Pixel(kArea.right, kArea.top), kBackground);
        EXPECT_EQ(d.Pixel(kArea.left - 1, kArea.top), kBackground);
        EXPECT_EQ(d.Pixel(kArea.left, kArea.bottom), kBackground);
        d.Click(1605);
      });
      EXPECT_EQ(DialogBoxParamW(windowtest::TestModule(), MAKEINTRESOURCEW(203), nullptr, LogoProc, 0), 1);
      EXPECT_EQ(logosDrawn, 1);
      // SetUp runs once for the whole test, but the loops show eight dialogs, so the count is
      // cleared for each of them.
      logosDrawn = 0;
    }
  }
}

TEST_F(PictureTest, WithoutTheFileTheAreaStaysEmpty) {
  logoPath = root_.Path16("missing.bmp");
  SetLastError(12345);
  EXPECT_EQ(LoadImageW(nullptr, logoPath.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  user_.PushDialog([](host::DialogSession& d) {
    EXPECT_EQ(d.Pixel(kArea.left + 20, kArea.top + 20), kBackground);
    d.Click(1605);
  });
  // The missing picture does not disturb the dialog: it paints, takes the click and ends with 1 as
  // usual.
  EXPECT_EQ(DialogBoxParamW(windowtest::TestModule(), MAKEINTRESOURCEW(203), nullptr, LogoProc, 0), 1);
  EXPECT_EQ(logosDrawn, 0);
}

TEST_F(PictureTest, LoadedBitmapsAreDibSectionsOfTheirOwnSizeOrTheOneAskedFor) {
  std::u16string colour = Save("colour.bmp", windowtest::BitmapFileOf(Sample(8), 8, false));
  std::u16string mono = Save("mono.bmp", windowtest::BitmapFileOf(Sample(1), 1, true));

  auto own = static_cast<HBITMAP>(LoadImageW(nullptr, colour.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  ASSERT_NE(own, nullptr);
  DIBSECTION ds{};
  // The full DIBSECTION size comes back only for a DIB section; for an ordinary bitmap GetObjectW
  // fills in just the BITMAP part and returns that smaller size.
  ASSERT_EQ(GetObjectW(own, sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(ds.dsBm.bmWidth, 4);
  EXPECT_EQ(ds.dsBm.bmHeight, 2);
  EXPECT_EQ(ds.dsBm.bmBitsPixel, 24);  // eight-bit pictures come through their palette
  EXPECT_NE(ds.dsBm.bmBits, nullptr);
  EXPECT_EQ(Dots(own, 4, 2), Sample(8).dots);
  EXPECT_TRUE(DeleteObject(own));

  auto doubled = static_cast<HBITMAP>(LoadImageW(nullptr, colour.c_str(), IMAGE_BITMAP, 8, 4, LR_LOADFROMFILE));
  ASSERT_NE(doubled, nullptr);
  BITMAP bm{};
  ASSERT_EQ(GetObjectW(doubled, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 8);
  EXPECT_EQ(bm.bmHeight, 4);
  // Each source dot becomes a 2 x 2 block. Dots 0 and 1 both come from the red first column and
  // dot 2 from the green second one; 3 * 8 + 7 is the last dot, which repeats the red at the end
  // of the picture's lower row.
  std::vector<ULONG> dots = Dots(doubled, 8, 4);
  ASSERT_EQ(dots.size(), 32u);
  EXPECT_EQ(dots[0], kRed);
  EXPECT_EQ(dots[1], kRed);
  EXPECT_EQ(dots[2], kGreen);
  EXPECT_EQ(dots[3 * 8 + 7], kRed);
  EXPECT_TRUE(DeleteObject(doubled));

  // One-bit pictures stay one-bit with their own two colours.
  auto oneBit = static_cast<HBITMAP>(LoadImageW(nullptr, mono.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  ASSERT_NE(oneBit, nullptr);
  ASSERT_EQ(GetObjectW(oneBit, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmBitsPixel, 1);
  EXPECT_EQ(Dots(oneBit, 4, 2), Sample(1).dots);
  EXPECT_TRUE(DeleteObject(oneBit));

  // Monochrome: light dots white, dark ones black.
  auto bw = static_cast<HBITMAP>(LoadImageW(nullptr, colour.c_str(), IMAGE_BITMAP, 0, 0,
                                            LR_LOADFROMFILE | LR_MONOCHROME));
  ASSERT_NE(bw, nullptr);
  ASSERT_EQ(GetObjectW(bw, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmBitsPixel, 1);
  // Green, yellow and white count as light, red, blue and black as dark. The upper row red, green,
  // blue, white therefore gives black, white, black, white.
  EXPECT_EQ(Dots(bw, 4, 2), (std::vector<ULONG>{kBlack, kWhite, kBlack, kWhite, kBlack, kWhite, kWhite, kBlack}));
  EXPECT_TRUE(DeleteObject(bw));
}

TEST_F(PictureTest, PaletteIndexesBeyondTheTableAreBlack) {
  std::vector<BYTE> file = windowtest::BitmapFileOf(Sample(8), 8, true);
  // The field changes, but the palette bytes stay in the file and the dots still start at 54 +
  // 1024 = 1078. Red has index 0 and green 1, so these two survive, while the dots with indexes 2
  // to 5 fall outside the listed colours.
  windowtest::Poke<DWORD>(&file, 14 + 32, 2);  // biClrUsed: only red and green are listed
  auto bitmap = static_cast<HBITMAP>(
      LoadImageW(nullptr, Save("short.bmp", file).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(Dots(bitmap, 4, 2), (std::vector<ULONG>{kRed, kGreen, kBlack, kBlack, kBlack, kBlack, kBlack, kRed}));
  DeleteObject(bitmap);
}

TEST_F(PictureTest, MalformedFilesAreRefusedWithoutReadingPastThem) {
  const std::vector<BYTE> good = windowtest::BitmapFileOf(Sample(8), 8, false);  // 54 + 1024 palette + 8 dots
  // 1078 bytes of headers and palette plus two rows of four make 1086. The cases below work out
  // their cuts and false sizes from this.
  const DWORD size = static_cast<DWORD>(good.size());
  struct Case {
    const char* what;
    // A plain function pointer accepts only lambdas without captures, so the file and its size are
    // handed in as arguments.
    void (*change)(std::vector<BYTE>* f, DWORD size);
    // Contradictory or impossible files are told apart from formats that are merely not offered:
    // the first give ERROR_INVALID_DATA, the second ERROR_NOT_SUPPORTED.
    DWORD error;
  };
  using windowtest::Poke;
  // Offsets poked below: 2 is the file size and 10 the start of the dots. The information header
  // begins at 14 with its own size, followed by the width at 18, height at 22, planes at 26, bits
  // at 28, compression at 30 and colours used at 46.
  const Case cases[] = {
      {"empty", [](std::vector<BYTE>* f, DWORD) { f->clear(); }, ERROR_INVALID_DATA},
      {"the file header only", [](std::vector<BYTE>* f, DWORD) { f->resize(14); }, ERROR_INVALID_DATA},
      {"cut in the information header", [](std::vector<BYTE>* f, DWORD) { f->resize(30); }, ERROR_INVALID_DATA},
      {"cut in the dots", [](std::vector<BYTE>* f, DWORD s) { f->resize(s - 1); }, ERROR_INVALID_DATA},
      {"cut in the dots, file size fixed up",
       [](std::vector<BYTE>* f, DWORD s) {
         // Here the header agrees with the shortened file, 1083 bytes, so comparing those two
         // sizes finds nothing. The fault shows only when the 8 bytes of dots are counted against
         // the 5 that remain after offset 1078.
         f->resize(s - 3);
         Poke<DWORD>(f, 2, s - 3);
       },
       ERROR_INVALID_DATA},
      {"cut in the palette",
       [](std::vector<BYTE>* f, DWORD) {
         // 300 bytes end inside the palette, well before the dots at 1078, and again the header's
         // file size is made to match.
         f->resize(300);
         Poke<DWORD>(f, 2, 300);
       },
       ERROR_INVALID_DATA},
      {"file size beyond the file", [](std::vector<BYTE>* f, DWORD s) { Poke<DWORD>(f, 2, s + 100); },
       ERROR_INVALID_DATA},
      {"file size short of the dots", [](std::vector<BYTE>* f, DWORD s) { Poke<DWORD>(f, 2, s - 4); },
       ERROR_INVALID_DATA},
      {"dots beyond the file", [](std::vector<BYTE>* f, DWORD s) { Poke<DWORD>(f, 10, s - 2); }, ERROR_INVALID_DATA},
      {"dots far beyond the file", [](std::vector<BYTE>* f, DWORD) { Poke<DWORD>(f, 10, 0xFFFFFFF0u); },
       ERROR_INVALID_DATA},
      {"dots inside the palette", [](std::vector<BYTE>* f, DWORD) { Poke<DWORD>(f, 10, 54 + 16); },
       ERROR_INVALID_DATA},
      {"more colours than eight bits hold", [](std::vector<BYTE>* f, DWORD) { Poke<DWORD>(f, 14 + 32, 300); },
       ERROR_INVALID_DATA},
      {"information header larger than the file", [](std::vector<BYTE>* f, DWORD) { Poke<DWORD>(f, 14, 5000); },
       ERROR_INVALID_DATA},
      {"information header far too large", [](std::vector<BYTE>* f, DWORD) { Poke<DWORD>(f, 14, 0xFFFFFFF0u); },
       ERROR_INVALID_DATA},
      {"taller than its dots", [](std::vector<BYTE>* f, DWORD) { Poke<LONG>(f, 22, 1000); }, ERROR_INVALID_DATA},
      {"wider than its dots", [](std::vector<BYTE>* f, DWORD) { Poke<LONG>(f, 18, 1000); }, ERROR_INVALID_DATA},
      {"wider than any picture", [](std::vector<BYTE>* f, DWORD) { Poke<LONG>(f, 18, 0x7FFFFFFF); },
       ERROR_INVALID_DATA},
      {"negative width", [](std::vector<BYTE>* f, DWORD) { Poke<LONG>(f, 18, -4); }, ERROR_INVALID_DATA},
      {"no height", [](std::vector<BYTE>* f, DWORD) { Poke<LONG>(f, 22, 0); }, ERROR_INVALID_DATA},
      {"the most negative height", [](std::vector<BYTE>* f, DWORD) { Poke<LONG>(f, 22, INT32_MIN); },
       ERROR_INVALID_DATA},
      {"not BM", [](std::vector<BYTE>* f, DWORD) { (*f)[1] = 'A'; }, ERROR_INVALID_DATA},
      {"two planes", [](std::vector<BYTE>* f, DWORD) { Poke<WORD>(f, 26, 2); }, ERROR_INVALID_DATA},
      {"run-length compressed, eight bits", [](std::vector<BYTE>* f, DWORD) { Poke<DWORD>(f, 30, BI_RLE8); },
       ERROR_NOT_SUPPORTED},
      {"run-length compressed, four bits",
       [](std::vector<BYTE>* f, DWORD) {
         // Four-bit run lengths belong to four-bit pictures, so the depth is changed too; the
         // refusal is then about the compression and not about a mismatch with the depth.
         Poke<WORD>(f, 28, 4);
         Poke<DWORD>(f, 30, BI_RLE4);
       },
       ERROR_NOT_SUPPORTED},
      {"bit fields",
       [](std::vector<BYTE>* f, DWORD) {
         // Bit fields go with 16 or 32 bits, so the depth is raised to keep the header consistent
         // in itself.
         Poke<WORD>(f, 28, 32);
         Poke<DWORD>(f, 30, BI_BITFIELDS);
       },
       ERROR_NOT_SUPPORTED},
      {"sixteen bits", [](std::vector<BYTE>* f, DWORD) { Poke<WORD>(f, 28, 16); }, ERROR_NOT_SUPPORTED},
      {"thirty-two bits", [](std::vector<BYTE>* f, DWORD) { Poke<WORD>(f, 28, 32); }, ERROR_NOT_SUPPORTED},
      {"the old core header", [](std::vector<BYTE>* f, DWORD) { Poke<DWORD>(f, 14, 12); }, ERROR_NOT_SUPPORTED},
      {"information header too short", [](std::vector<BYTE>* f, DWORD) { Poke<DWORD>(f, 14, 20); },
       ERROR_INVALID_DATA},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh copy, so the changes do not add up, and the counter gives each
    // one a file name of its own.
    std::vector<BYTE> file = good;
    c.change(&file, size);
    std::u16string path = Save("bad" + std::to_string(n++) + ".bmp", file);
    // Reset for each case, because many cases expect the same code and a value left by the one
    // before would look like a pass.
    SetLastError(12345);
    EXPECT_EQ(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  // The untouched file loads: the cases fail for their change alone.
  HANDLE fine = LoadImageW(nullptr, Save("good.bmp", good).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  EXPECT_NE(fine, nullptr);
  DeleteObject(fine);
}

// Each request has a single thing wrong: an image type other than a bitmap, a resource the module
// does not have, a number where a path is needed, and a negative width. The file itself is a valid
// 24-bit picture.
TEST_F(PictureTest, OnlyBitmapsFromFilesOrNamedResourcesAreOffered) {
  std::u16string path = Save("logo.bmp", windowtest::BitmapFileOf(Sample(24), 24, false));
  SetLastError(12345);
  EXPECT_EQ(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  SetLastError(12345);
  EXPECT_EQ(LoadImageW(windowtest::TestModule(), MAKEINTRESOURCEW(300), IMAGE_BITMAP, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND_WINDOW));
  SetLastError(12345);
  // MAKEINTRESOURCEW puts a small number in the pointer, so with LR_LOADFROMFILE it must be turned
  // down before it is read as a string.
  EXPECT_EQ(LoadImageW(nullptr, MAKEINTRESOURCEW(300), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(12345);
  EXPECT_EQ(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, -1, 0, LR_LOADFROMFILE), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// ---------------------------------------------------------------------------------------------
// Rectangles of controls
// ---------------------------------------------------------------------------------------------

struct Seen {
  // RectProc fills these fields while the dialog is being set up, and the test reads them after
  // the dialog has ended.
  bool haveItems = false;
  RECT dialogClient{};
  RECT group{};
  RECT groupClient{};
  RECT edit{};
  POINT mapped[2]{};
  int mapResult = 0;
  POINT fromScreen{};
  POINT toScreen{};
  POINT screenToDialog{};
  RECT units{};
  // This and missingMap start with values the test does not accept, so a call that was left out
  // cannot look like the expected failure.
  BOOL missingRect = TRUE;
  DWORD missingError = 0;
  int missingMap = -1;
};
Seen seen;

INT_PTR CALLBACK RectProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      HWND group = GetDlgItem(dialog, 1240);
      HWND edit = GetDlgItem(dialog, 1245);
      // An id without a control must give null as well; otherwise finding the two real controls
      // would prove little.
      seen.haveItems = group != nullptr && edit != nullptr && GetDlgItem(dialog, 9999) == nullptr;
      GetClientRect(dialog, &seen.dialogClient);
      GetWindowRect(group, &seen.group);
      GetClientRect(group, &seen.groupClient);
      GetWindowRect(edit, &seen.edit);
      // The group box's client corners in the dialog's client coordinates.
      seen.mapped[0] = POINT{0, 0};
      seen.mapped[1] = POINT{seen.groupClient.right, seen.groupClient.bottom};
      // The points are converted in place, and the return value packs the shift that was applied,
      // x in the low word and y in the high word.
      seen.mapResult = MapWindowPoints(group, dialog, seen.mapped, 2);
      seen.fromScreen = POINT{100, 100};
      ScreenToClient(edit, &seen.fromScreen);
      seen.toScreen = POINT{1, 2};
      ClientToScreen(edit, &seen.toScreen);
      seen.screenToDialog = POINT{7, 9};
      ScreenToClient(dialog, &seen.screenToDialog);
      // The same corners as the group box, 5 + 75 = 80 and 3 + 45 = 48, but converted as edges
      // instead of as a position and a size.
      seen.units = RECT{5, 3, 80, 48};
      MapDialogRect(dialog, &seen.units);
      RECT r{};
      SetLastError(12345);
      // The value 0x5 stands for a handle that belongs to no window. In the MapWindowPoints call
      // below only the source is bad, since the dialog is a real window.
      seen.missingRect = GetWindowRect(reinterpret_cast<HWND>(0x5), &r);
      seen.missingError = GetLastError();
      POINT p{0, 0};
      seen.missingMap = MapWindowPoints(reinterpret_cast<HWND>(0x5), dialog, &p, 1);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == 1605) EndDialog(dialog, 1);
      return TRUE;
    default: return FALSE;
  }
}

TEST_F(PictureTest, ControlsLandWhereTheirTemplateDialogUnitsSay) {
  // seen is a global, so the results of an earlier run are cleared before the dialog fills it
  // again.
  seen = Seen{};
  RECT viewed{};
  user_.PushDialog([&](host::DialogSession& d) {
    viewed = d.Control(1240).rect;
    EXPECT_EQ(d.Width(), 180);  // 120 x 80 units of the 8-point font: 6/4 across, 13/8 down
    EXPECT_EQ(d.Height(), 130);
    d.Click(1605);
  });
  EXPECT_EQ(DialogBoxParamW(windowtest::TestModule(), MAKEINTRESOURCEW(203), nullptr, RectProc, 0), 1);
  EXPECT_TRUE(seen.haveItems);
  // RECT has no comparison operator of its own, so the four edges are compared one by one.
  auto same = [](const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  EXPECT_TRUE(same(seen.dialogClient, RECT{0, 0, 180, 130}));
  // GROUPBOX at 5, 3 sized 75 x 45: each of position and size rounded to the nearest pixel.
  EXPECT_TRUE(same(seen.group, RECT{8, 5, 8 + 113, 5 + 73}));
  // The rectangle the scripted user sees has to agree with the one the dialog gets from
  // GetWindowRect.
  EXPECT_TRUE(same(viewed, seen.group));
  // The client area is as large as the whole control, so no border is taken off, and client
  // coordinates start at the control's own corner.
  EXPECT_TRUE(same(seen.groupClient, RECT{0, 0, 113, 73}));
  // EDITTEXT at 50, 52 sized 40 x 12.
  EXPECT_TRUE(same(seen.edit, RECT{75, 85, 135, 105}));
  EXPECT_EQ(seen.mapped[0].x, 8);
  EXPECT_EQ(seen.mapped[0].y, 5);
  // The far corner 113, 73 moves by the group box's position 8, 5 to 121, 78.
  EXPECT_EQ(seen.mapped[1].x, 121);
  EXPECT_EQ(seen.mapped[1].y, 78);
  EXPECT_EQ(seen.mapResult, MAKELONG(8, 5));
  // The screen is the dialog's client area: a control's client origin is its top left there.
  EXPECT_EQ(seen.fromScreen.x, 25);
  EXPECT_EQ(seen.fromScreen.y, 15);
  EXPECT_EQ(seen.toScreen.x, 76);
  EXPECT_EQ(seen.toScreen.y, 87);
  EXPECT_EQ(seen.screenToDialog.x, 7);
  EXPECT_EQ(seen.screenToDialog.y, 9);
  // MapDialogRect converts each coordinate.
  EXPECT_TRUE(same(seen.units, RECT{8, 5, 120, 78}));
  EXPECT_FALSE(seen.missingRect);
  EXPECT_EQ(seen.missingError, static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_EQ(seen.missingMap, 0);
}

}  // namespace
