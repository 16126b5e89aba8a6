// The built driver as the engine meets it: exports, the driver table, the device record and its
// surfaces, through the library loaded by path.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "common/card_settings.h"
#include "host/engine.h"
#include "host/system_root.h"
#include "win/gdi.h"
#include "render/card_pdev.h"
#include "temp_system_root.h"
#include "win/ddi.h"
#include "win/errors.h"
#include "win/last_error.h"
#include "win/module.h"

namespace {

// Stored as the last error before calls that must fail, so a matching code afterwards was set by
// that call and not left over from an earlier one.
constexpr DWORD kDummyError = 0xDEADu;

// Function pointers of every signature travel as one generic type.
template <class F, class P>
F As(P p) {
  // The pointer passes through void (*)() as a neutral function type. The cast checks nothing, so
  // F has to be the real signature of the function behind p.
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(p));
}

// Each byte becomes one UTF-16 unit, which is a correct conversion only while the path is plain
// ASCII.
std::u16string LibraryPath() {
  const std::string utf8 = CARD_RENDER_LIBRARY;
  return std::u16string(utf8.begin(), utf8.end());
}

// Loads the library anew for each test and resolves its three entry points. The temporary system
// root is a member, so it exists before SetUp and outlives TearDown, including the unloading of
// the library.
class Driver : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryW(LibraryPath().c_str());
    ASSERT_NE(module_, nullptr);
    enable_ = As<PFN_DrvEnableDriver>(GetProcAddress(module_, "DrvEnableDriver"));
    query_ = As<PFN_DrvQueryDriverInfo>(GetProcAddress(module_, "DrvQueryDriverInfo"));
    disable_ = As<PFN_DrvDisableDriver>(GetProcAddress(module_, "DrvDisableDriver"));
    // A fatal failure here skips the test body, but TearDown still runs, which is why it checks
    // module_ before freeing it.
    ASSERT_TRUE(enable_ && query_ && disable_);
  }
  void TearDown() override {
    // Has to come before FreeLibrary, because disable_ points into the library's code. Tests that
    // never called Enable() skip it.
    if (enabled_) disable_();
    if (module_) FreeLibrary(module_);
  }
  DRVENABLEDATA Enable() {
    DRVENABLEDATA data{};
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(enable_(DDI_DRIVER_VERSION_NT5, sizeof data, &data));
    enabled_ = true;
    return data;
  }
  template <class F>
  F Function(const DRVENABLEDATA& data, ULONG index) {
    // Searched by iFunc because position and index differ: index 7, for example, sits at position
    // 2. An index that is absent gives nullptr.
    for (ULONG i = 0; i < data.c; ++i)
      if (data.pdrvfn[i].iFunc == index) return As<F>(data.pdrvfn[i].pfn);
    return nullptr;
  }

  testsupport::TempSystemRoot root_;
  HMODULE module_ = nullptr;
  PFN_DrvEnableDriver enable_ = nullptr;
  PFN_DrvQueryDriverInfo query_ = nullptr;
  PFN_DrvDisableDriver disable_ = nullptr;
  bool enabled_ = false;
};

TEST_F(Driver, ExportsExactlyTheListedNames) {
  std::set<std::string> listed;
  std::ifstream list(CARD_RENDER_EXPORTS);
  for (std::string name; std::getline(list, name);)
    if (!name.empty()) listed.insert(name);
  std::set<std::string> exported;
  const std::string command = std::string("nm -D --defined-only ") + CARD_RENDER_LIBRARY;
  FILE* nm = popen(command.c_str(), "r");
  ASSERT_NE(nm, nullptr);
  char line[512];
  while (std::fgets(line, sizeof line, nm)) {
    // The scan widths below are each one less than these arrays, leaving room for the terminator.
    // A line with fewer than three fields is skipped.
    char address[64], type[8], name[400];
    if (std::sscanf(line, "%63s %7s %399s", address, type, name) == 3) exported.insert(name);
  }
  // A failed nm would otherwise look like a library with no exports.
  ASSERT_EQ(pclose(nm), 0);
  EXPECT_EQ(exported, listed);
  // Pins the list file itself, so adding a name to both the library and the list still fails here.
  EXPECT_EQ(listed, (std::set<std::string>{"DrvDisableDriver", "DrvEnableDriver", "DrvQueryDriverInfo"}));
}

TEST_F(Driver, EnableDriverGivesTheTwentyFunctionsInOrder) {
  const DRVENABLEDATA data = Enable();
  EXPECT_EQ(data.iDriverVersion, 0x30000u);
  // Fatal, because the loop below reads 20 entries from the driver's table.
  ASSERT_EQ(data.c, 20u);
  const ULONG order[] = {0, 1, 7, 2, 3, 4, 14, 15, 16, 31, 17, 18, 19, 20, 23, 24, 35, 34, 33, 32};
  for (ULONG i = 0; i < 20; ++i) {
    EXPECT_EQ(data.pdrvfn[i].iFunc, order[i]) << i;
    EXPECT_NE(data.pdrvfn[i].pfn, nullptr);
  }
}

TEST_F(Driver, EnableDriverRefusesOldEnginesAndShortRecords) {
  DRVENABLEDATA data{};
  SetLastError(kDummyError);
  EXPECT_FALSE(enable_(0x1FFFF, sizeof data, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_DRIVER_LEVEL));
  SetLastError(kDummyError);
  // Eleven bytes cannot hold the record: two ULONGs take 8 and the table pointer at least 4 more.
  // The version is valid, so only the size can be the reason for refusal.
  EXPECT_FALSE(enable_(DDI_DRIVER_VERSION_NT5, 11, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(data.c, 0u);
}

TEST_F(Driver, QueryDriverInfo) {
  DWORD needed = 0;
  BYTE buffer[8] = {};
  SetLastError(kDummyError);
  // One byte too few for a DWORD: the call fails yet still reports the 4 bytes it needs.
  EXPECT_FALSE(query_(DRVQUERY_USERMODE, buffer, 3, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(needed, 4u);
  // Cleared so that the 4 checked next must come from the successful call.
  needed = 0;
  EXPECT_TRUE(query_(DRVQUERY_USERMODE, buffer, 4, &needed));
  EXPECT_EQ(needed, 4u);
  DWORD value = 0;
  std::memcpy(&value, buffer, 4);
  EXPECT_EQ(value, 1u);
  SetLastError(kDummyError);
  // The buffer is large enough, so the refusal comes from the query mode and not from the size.
  EXPECT_FALSE(query_(2, buffer, 8, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// A settings record of dmSize bytes of public part followed by the private part.
struct Record {
  Record(WORD dmSize, SHORT orientation) : bytes(dmSize + card::kPrivateSize, 0) {
    DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
    dm->dmSize = dmSize;
    dm->dmDriverExtra = card::kPrivateSize;
    dm->dmOrientation = orientation;
    dm->dmCopies = 1;
  }
  DEVMODEW* dm() { return reinterpret_cast<DEVMODEW*>(bytes.data()); }
  // Copies bytes, so the offset needs no alignment, but at + 2 must stay within the record.
  void PutWord(std::size_t at, WORD v) { std::memcpy(&bytes[at], &v, 2); }
  std::vector<BYTE> bytes;
};

TEST_F(Driver, EnablePdevTakesThePrivatePartBySignature) {
  const DRVENABLEDATA data = Enable();
  auto enablePdev = Function<PFN_DrvEnablePDEV>(data, INDEX_DrvEnablePDEV);
  auto disablePdev = Function<PFN_DrvDisablePDEV>(data, INDEX_DrvDisablePDEV);
  for (bool signed220 : {true, false}) {
    Record r(220, 2);
    // With the signature at 220, the private part is read from there and ribbonType at 226 gives
    // 8. Otherwise it is read from 212 and the word at 218, still inside the 220 public bytes,
    // gives 3. Different values at the two places reveal which was used.
    r.PutWord(220, signed220 ? card::kSettingsSignature : 0x1111);
    r.PutWord(220 + 6, 8);  // ribbonType behind dmSize
    r.PutWord(212 + 6, 3);  // ribbonType at 212
    GDIINFO caps{};
    DEVINFO info{};
    // Non-null start values, so the check for nullptr below proves that the call cleared all three
    // entries.
    HSURF patterns[3] = {reinterpret_cast<HSURF>(1), reinterpret_cast<HSURF>(2), reinterpret_cast<HSURF>(3)};
    DHPDEV dhpdev = enablePdev(r.dm(), nullptr, 3, patterns, sizeof caps, reinterpret_cast<ULONG*>(&caps),
                               sizeof info, &info, nullptr, nullptr, reinterpret_cast<HANDLE>(0x77));
    ASSERT_NE(dhpdev, nullptr);
    const auto* pdev = reinterpret_cast<const render::CardPdev*>(dhpdev);
    EXPECT_EQ(pdev->startSignature, render::kPdevSignature);
    EXPECT_EQ(pdev->endSignature, render::kPdevSignature);
    EXPECT_EQ(pdev->settings.ribbonType, signed220 ? 8 : 3);
    EXPECT_EQ(pdev->devmode.dmSize, 212);
    // The call also rewrites the caller's own record, lowering its dmSize from 220 to 212.
    EXPECT_EQ(r.dm()->dmSize, 212);
    EXPECT_EQ(pdev->hPrinter, reinterpret_cast<HANDLE>(0x77));
    EXPECT_NE(pdev->palette, nullptr);
    EXPECT_EQ(info.hpalDefault, pdev->palette);
    EXPECT_EQ(info.flGraphicsCaps, static_cast<FLONG>(GCAPS_HALFTONE));
    EXPECT_EQ(caps.ulHorzSize, 86u);
    for (HSURF p : patterns) EXPECT_EQ(p, nullptr);
    disablePdev(dhpdev);
  }
}

TEST_F(Driver, EnablePdevOutOfBoundsRecordsAndMissingDevmode) {
  const DRVENABLEDATA data = Enable();
  auto enablePdev = Function<PFN_DrvEnablePDEV>(data, INDEX_DrvEnablePDEV);
  auto disablePdev = Function<PFN_DrvDisablePDEV>(data, INDEX_DrvDisablePDEV);
  GDIINFO caps{};
  // Without a record the capabilities are portrait, while the zero record means landscape.
  DHPDEV dhpdev = enablePdev(nullptr, nullptr, 0, nullptr, sizeof caps, reinterpret_cast<ULONG*>(&caps), 0, nullptr,
                             nullptr, nullptr, nullptr);
  ASSERT_NE(dhpdev, nullptr);
  EXPECT_EQ(caps.ulHorzSize, 54u);
  EXPECT_EQ(caps.ulHorzRes, 640u);
  disablePdev(dhpdev);
  disablePdev(nullptr);  // ignored
}

TEST_F(Driver, SurfacesFollowTheRecordsOrientation) {
  for (SHORT orientation : {SHORT{1}, SHORT{2}}) {
    Record r(212, orientation);
    r.PutWord(212, card::kSettingsSignature);
    HDC dc = host::CreateDriverDC(LibraryPath().c_str(), nullptr, r.dm());
    ASSERT_NE(dc, nullptr);
    const auto* pdev = reinterpret_cast<const render::CardPdev*>(host::DcDevice(dc));
    ASSERT_NE(pdev, nullptr);
    EXPECT_EQ(host::DcSurface(dc), pdev->colorSurface);
    SURFOBJ* color = EngLockSurface(pdev->colorSurface);
    SURFOBJ* black = EngLockSurface(pdev->blackSurface);
    ASSERT_TRUE(color && black);
    const LONG w = orientation == 1 ? 640 : 1024, h = orientation == 1 ? 1024 : 640;
    EXPECT_EQ(color->sizlBitmap.cx, w);
    EXPECT_EQ(color->sizlBitmap.cy, h);
    EXPECT_EQ(color->iBitmapFormat, static_cast<ULONG>(BMF_24BPP));
    // Three bytes a pixel give 1920 or 3072, already multiples of four, so rows have no padding.
    // The positive value means rows run top-down.
    EXPECT_EQ(color->lDelta, w * 3);
    EXPECT_EQ(black->iBitmapFormat, static_cast<ULONG>(BMF_1BPP));
    EXPECT_EQ(black->lDelta, w / 8);
    EngUnlockSurface(color);
    EngUnlockSurface(black);
    EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), orientation == 1 ? 54 : 86);
    EXPECT_TRUE(DeleteDC(dc));
  }
}

TEST_F(Driver, ResetPdevMidDocumentKeepsTheOutputBuffer) {
  const DRVENABLEDATA data = Enable();
  auto enablePdev = Function<PFN_DrvEnablePDEV>(data, INDEX_DrvEnablePDEV);
  auto resetPdev = Function<PFN_DrvResetPDEV>(data, INDEX_DrvResetPDEV);
  auto disablePdev = Function<PFN_DrvDisablePDEV>(data, INDEX_DrvDisablePDEV);
  Record r(212, 2);
  r.PutWord(212, card::kSettingsSignature);
  HDC dc = host::CreateDriverDC(LibraryPath().c_str(), nullptr, r.dm());
  ASSERT_NE(dc, nullptr);
  DOCINFOW doc{sizeof(DOCINFOW), WSTR("reset"), nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &doc), 0);
  auto* first = reinterpret_cast<render::CardPdev*>(host::DcDevice(dc));
  ASSERT_NE(first->outputBuffer, nullptr);
  // Saved now, because the reset clears this pointer in the first device record.
  BYTE* buffer = first->outputBuffer;
  first->pageCount = 1;
  // Differs from the zero in r, so finding 2 in the second device shows that the reset carried the
  // live settings over.
  first->settings.ribbonType = 2;
  DHPDEV second = enablePdev(r.dm(), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(resetPdev(host::DcDevice(dc), second));
  const auto* next = reinterpret_cast<const render::CardPdev*>(second);
  EXPECT_EQ(next->outputBuffer, buffer);
  EXPECT_EQ(next->docStarted, 1u);
  EXPECT_EQ(next->pageCount, 1);
  EXPECT_EQ(next->settings.ribbonType, 2);
  // Ownership moved with the pointer. Were it left here, both device records would hold the same
  // buffer and it could be freed twice.
  EXPECT_EQ(first->outputBuffer, nullptr);
  disablePdev(second);  // frees the buffer it took over, once
  // The reset went straight to the driver, so the context still uses the first device, and ending
  // the document must work without an output buffer.
  EXPECT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(Driver, DrawingReachesTheColourSurfaceOnlyInsideAPage) {
  ASSERT_TRUE(host::EnsureSystemRoot());
  // Binary mode keeps the bare carriage returns that end the lines exactly as written.
  std::ofstream(host::RootFolderPath(host::RootFolder::CommonDocuments) + "/qxRibmod.ini", std::ios::binary)
      << "Ribbon=2\rModel=Tessel 5600\r";
  const DRVENABLEDATA data = Enable();
  auto paint = Function<PFN_DrvPaint>(data, INDEX_DrvPaint);
  Record r(212, 2);
  r.PutWord(212, card::kSettingsSignature);
  HDC dc = host::CreateDriverDC(LibraryPath().c_str(), nullptr, r.dm());
  ASSERT_NE(dc, nullptr);
  const auto* pdev = reinterpret_cast<const render::CardPdev*>(host::DcDevice(dc));
  SURFOBJ* color = EngLockSurface(pdev->colorSurface);
  ASSERT_NE(color, nullptr);
  BRUSHOBJ red{0x000000FF, nullptr, 0};
  EXPECT_FALSE(paint(color, nullptr, &red, nullptr, 0x0D0D));  // no document yet
  DOCINFOW doc{sizeof(DOCINFOW), WSTR("hooks"), nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &doc), 0);
  EXPECT_FALSE(paint(color, nullptr, &red, nullptr, 0x0D0D));  // no page yet
  ASSERT_GT(StartPage(dc), 0);
  // Row 100, column 200 of a 1024-pixel-wide surface: 100 * 3072 + 600 = 307800 bytes in. This is
  // the centre of the rectangle filled below, and the pointer holds while the surface stays
  // locked.
  const BYTE* dot = static_cast<const BYTE*>(color->pvScan0) + 100 * color->lDelta + 200 * 3;
  EXPECT_EQ(dot[0], 0xFF);  // the page starts white
  HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
  RECT area{150, 50, 250, 150};
  EXPECT_NE(FillRect(dc, &area, brush), 0);
  // Pixels are stored blue, green, red, so pure red shows up in the third byte.
  EXPECT_EQ(dot[0], 0);
  EXPECT_EQ(dot[1], 0);
  EXPECT_EQ(dot[2], 0xFF);
  EXPECT_GT(EndPage(dc), 0);
  EXPECT_FALSE(paint(color, nullptr, &red, nullptr, 0x0D0D));  // between pages
  EXPECT_GT(EndDoc(dc), 0);
  DeleteObject(brush);
  // The surface belongs to the device, so the lock is released before the context is deleted.
  EngUnlockSurface(color);
  EXPECT_TRUE(DeleteDC(dc));
}

}  // namespace
