// Real drawing through the application calls and the engine onto the driver: where black ends up
// on the card's two surfaces, what the job stream carries, and what the virtual printer reads.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bitmap_files.h"
#include "common/card_settings.h"
#include "common/settings_defaults.h"
#include "common/text_encoding.h"
#include "expected_stream.h"
#include "host/driver_files.h"
#include "host/engine.h"
#include "host/spooler.h"
#include "host/system_root.h"
#include "render/card_pdev.h"
#include "temp_system_root.h"
#include "virtual_printer/stream_reader.h"
#include "win/gdi.h"
#include "win/last_error.h"
#include "win/module.h"

namespace render_test {
namespace {

using namespace card;

// COLORREF keeps red in the low byte, the reverse of the order in which the 24-bit surface stores
// a dot.
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlackColor = 0x000000;

// Keeps what the stream reader reports, in the order of arrival. Firmware data is filed under the
// anomalies, so a test that expects none also rejects firmware.
struct Collect : vprinter::StreamSink {
  std::vector<std::string> commands;
  std::vector<vprinter::ImageBlock> images;
  std::vector<std::string> anomalies;
  void OnCommand(const std::string& text) override { commands.push_back(text); }
  void OnImage(vprinter::ImageBlock&& block) override { images.push_back(std::move(block)); }
  void OnFirmware(std::size_t, bool, bool) override { anomalies.push_back("firmware"); }
  void OnAnomaly(const std::string& what) override { anomalies.push_back(what); }
};

// Right and bottom are exclusive, as in a Windows RECT, so the box holds (right - left) x (bottom
// - top) dots.
struct Box {
  int left, top, right, bottom;
};

// Prints one card through the application calls. A test changes s() and the ribbon first, calls
// Begin, draws, looks at the two surfaces, and calls Finish for the spooled stream. That order
// matters: the settings are handed over when the device context is created, and the surfaces can
// be reached only while it exists.
class DrawingHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host::EnsureSystemRoot());
    host::PrinterSetup setup;
    setup.name = "Card Test";
    setup.port = "FILE:";
    // The printer's output goes to a file below the fixture's own temporary root, so tests do not
    // share it.
    setup.deviceUri = "file:" + root_.path() + "/port.bin";
    std::string error;
    ASSERT_TRUE(host::AddPrinter(setup, &error)) << error;
    Ribbon(2);  // YMCKO on a one-sided printer
    record_.dm = DefaultPublicDevmode();
    record_.settings.signature = kSettingsSignature;
    UseExampleSettings(record_.settings);
  }
  void TearDown() override {
    // Finish sets dc_ to null, so this deletes the context only when a test stopped before
    // finishing its job.
    if (dc_) DeleteDC(dc_);
  }

  // Replaces the whole file at each call, so a test may override the ribbon chosen in SetUp,
  // provided it does so before Begin. The two entries end in a bare carriage return.
  void Ribbon(int code) {
    std::ofstream(host::RootFolderPath(host::RootFolder::CommonDocuments) + "/qxRibmod.ini", std::ios::binary)
        << "Ribbon=" << code << "\rModel=Tessel 5600 V1.07\r";
  }
  CardSettings& s() { return record_.settings; }

  // A started document and page on the card printer.
  void Begin() {
    // The public part at the head of record_ is passed, with the private settings in the same
    // object. Later changes through s() are not given to this context.
    dc_ = CreateDCW(nullptr, WSTR("Card Test"), nullptr, AsDevmode(&record_.dm));
    ASSERT_NE(dc_, nullptr) << "last error " << GetLastError();
    DOCINFOW doc{sizeof(DOCINFOW), WSTR("card"), nullptr, nullptr, 0};
    job_ = StartDocW(dc_, &doc);
    ASSERT_GT(job_, 0);
    ASSERT_GT(StartPage(dc_), 0);
  }
  // Ends page and document; the spooled stream.
  std::string Finish() {
    // The checks are EXPECT and not ASSERT, because ASSERT may only be used in functions that
    // return void.
    EXPECT_GT(EndPage(dc_), 0);
    EXPECT_GT(EndDoc(dc_), 0);
    EXPECT_TRUE(DeleteDC(dc_));
    dc_ = nullptr;
    std::vector<std::uint8_t> bytes;
    // The job is read after EndDoc, when the last bytes of the document have been written.
    EXPECT_TRUE(host::SpoolBytes(static_cast<DWORD>(job_), &bytes));
    return std::string(bytes.begin(), bytes.end());
  }

  // Reaches into the driver's own device record behind the context. The reference ends with the
  // context, so it must not be kept across Finish.
  render::CardPdev& Pdev() { return *reinterpret_cast<render::CardPdev*>(host::DcDevice(dc_)); }

  // Dots of the card surfaces (landscape: surface dot = card dot).
  bool BlackAt(int x, int y) {
    SURFOBJ* so = EngLockSurface(Pdev().blackSurface);
    const BYTE* row = static_cast<const BYTE*>(so->pvScan0) + static_cast<std::ptrdiff_t>(y) * so->lDelta;
    // One bit a dot, leftmost dot in the high bit, and a clear bit means black. Dot 10 is in byte
    // 1 under mask 0x20. The row offset is computed as a signed value because lDelta may be
    // negative.
    const bool black = (row[x / 8] & (0x80 >> (x % 8))) == 0;
    EngUnlockSurface(so);
    return black;
  }
  COLORREF ColorAt(int x, int y) {
    SURFOBJ* so = EngLockSurface(Pdev().colorSurface);
    const BYTE* dot = static_cast<const BYTE*>(so->pvScan0) + static_cast<std::ptrdiff_t>(y) * so->lDelta + x * 3;
    // The surface stores blue, green, red; RGB takes them the other way round, so the result
    // compares directly with COLORREF constants.
    const COLORREF c = RGB(dot[2], dot[1], dot[0]);
    EngUnlockSurface(so);
    return c;
  }
  int BlackDots(Box b) {
    int n = 0;
    for (int y = b.top; y < b.bottom; ++y)
      for (int x = b.left; x < b.right; ++x) n += BlackAt(x, y);
    return n;
  }
  int ColorDots(Box b, COLORREF color) {
    int n = 0;
    for (int y = b.top; y < b.bottom; ++y)
      for (int x = b.left; x < b.right; ++x) n += ColorAt(x, y) == color;
    return n;
  }
  // Blackens a dot by clearing its bit directly, past the driver. Tests need this to place black
  // where the settings would keep drawing off the panel. Dot 100 is bit 0x08 of byte 12.
  void SetBlackDot(int x, int y) {
    SURFOBJ* so = EngLockSurface(Pdev().blackSurface);
    BYTE* row = static_cast<BYTE*>(so->pvScan0) + static_cast<std::ptrdiff_t>(y) * so->lDelta;
    row[x / 8] &= static_cast<BYTE>(~(0x80 >> (x % 8)));
    EngUnlockSurface(so);
  }
  // The dots are stored row by row, y * 1024 + x, the same order as in a decoded image block, so
  // the two compare index by index. Take it before Finish releases the surface.
  std::vector<bool> BlackSnapshot() {
    std::vector<bool> dots(1024 * 640);
    for (int y = 0; y < 640; ++y)
      for (int x = 0; x < 1024; ++x) dots[y * 1024 + x] = BlackAt(x, y);
    return dots;
  }

  // Text in a real font, 60 dots high, transparent background.
  void Text(int x, int y, const std::u16string& text, COLORREF color) {
    LOGFONTW font{};
    // A negative height asks for the character height of the font instead of its cell height.
    font.lfHeight = -60;
    font.lfWeight = FW_BOLD;
    std::u16string face = u"DejaVu Sans";
    // The copy adds no terminator; the zeroed LOGFONTW supplies it.
    face.copy(font.lfFaceName, face.size());
    HFONT hfont = CreateFontIndirectW(&font);
    ASSERT_NE(hfont, nullptr);
    HGDIOBJ old = SelectObject(dc_, hfont);
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, color);
    EXPECT_TRUE(TextOutW(dc_, x, y, text.c_str(), static_cast<int>(text.size())));
    // The old font goes back first, because an object must not be deleted while it is selected
    // into a context.
    SelectObject(dc_, old);
    DeleteObject(hfont);
  }
  void Fill(Box b, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    RECT r{b.left, b.top, b.right, b.bottom};
    // FillRect leaves out the right and bottom edges, which matches Box, so a filled box counts
    // full in ColorDots.
    EXPECT_TRUE(FillRect(dc_, &r, brush));
    DeleteObject(brush);
  }

  testsupport::TempSystemRoot root_;
  CardDevmode record_{};
  HDC dc_ = nullptr;
  int job_ = 0;
};

constexpr Box kTextBox{100, 100, 700, 200};

TEST_F(DrawingHooks, BlackTextOverRedGoesToTheBlackPanelAndKeepsRedUnderIt) {
  s().blackPanel = kBlackPanelTextOnly;
  Begin();
  Fill(Box{50, 50, 800, 300}, kRed);
  Text(120, 170, u"CARD 42", kBlackColor);
  const int black = BlackDots(kTextBox);
  EXPECT_GT(black, 2000);
  // All 600 x 100 dots are still red, so the letters left no trace in the colour picture and the
  // dyes run on beneath the black.
  EXPECT_EQ(ColorDots(kTextBox, kRed), (kTextBox.right - kTextBox.left) * (kTextBox.bottom - kTextBox.top));
  EXPECT_EQ(BlackDots(Box{0, 0, 1024, 90}), 0);
  // Finish deletes the context, so the panel has to be recorded first to be compared with the
  // stream.
  const std::vector<bool> snapshot = BlackSnapshot();
  const std::string stream = Finish();
  EXPECT_NE(stream.find(kE + "F\r" + kE + "G 0 0 12 640 1024 1\r" + kE + "Z"), std::string::npos);
  EXPECT_NE(stream.find(Cmd("I 10")), std::string::npos);

  // The printer reads the black panel as the surface held it, and no black in the cyan panel.
  Collect sink;
  vprinter::StreamReader reader;
  reader.Feed(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size(), sink);
  EXPECT_TRUE(sink.anomalies.empty());
  // Three dye panels and the black one; black is the last, at index 3.
  ASSERT_EQ(sink.images.size(), 4u);
  const vprinter::ImageBlock& k = sink.images[3];
  ASSERT_EQ(k.image.size(), vprinter::kCardDots);
  int mismatches = 0;
  // An image dot counts as inked when it is not zero. Each dot of the card is compared, so a
  // shifted or mirrored panel would fail as well.
  for (int i = 0; i < 1024 * 640; ++i) mismatches += (k.image[i] != 0) != snapshot[i];
  EXPECT_EQ(mismatches, 0);
}

TEST_F(DrawingHooks, RedTextOverBlackTextRemovesTheBlack) {
  s().blackPanel = kBlackPanelTextOnly;
  Begin();
  Text(120, 170, u"CARD 42", kBlackColor);
  const int before = BlackDots(kTextBox);
  ASSERT_GT(before, 2000);
  Text(120, 170, u"CARD", kRed);
  const int after = BlackDots(kTextBox);
  // Four of the seven characters are overdrawn, so well over a quarter of the black has to go
  // while the rest stays.
  EXPECT_LT(after, before * 3 / 4);
  EXPECT_GT(after, 0);  // " 42" stays black
  EXPECT_EQ(BlackDots(Box{100, 100, 300, 200}), 0);
  // The red letters are in the colour picture, and black was removed only where they were drawn.
  EXPECT_GT(ColorDots(kTextBox, kRed), 1000);
  Finish();
}

TEST_F(DrawingHooks, BlackPenRedFillPathGoesToTheBlackPanelOnly) {
  s().blackPanel = kBlackPanelTextOnly;
  Begin();
  HBRUSH red = CreateSolidBrush(kRed);
  SelectObject(dc_, red);
  SelectObject(dc_, GetStockObject(BLACK_PEN));
  // One call carries both the pen and the brush, and it goes to one panel as a whole. The black
  // pen decides, so the red fill becomes black too and nothing reaches the colour picture.
  EXPECT_TRUE(Rectangle(dc_, 200, 200, 400, 300));
  // A stock brush takes the place of the red one, so that the red one is no longer selected when
  // it is deleted.
  SelectObject(dc_, GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
  EXPECT_TRUE(BlackAt(200, 250));  // the pen
  EXPECT_TRUE(BlackAt(300, 250));  // the fill came along
  EXPECT_EQ(ColorDots(Box{190, 190, 410, 310}, kRed), 0);
  EXPECT_EQ(ColorDots(Box{190, 190, 410, 310}, kBlackColor), 0);
  Finish();
}

TEST_F(DrawingHooks, WhitePaintClearsTheBlackPanelEvenWhenItIsNotUsed) {
  s().blackPanel = kBlackPanelNotUsed;
  Begin();
  // With the panel not used, no drawing call would leave black there, so the line of 100 dots, x
  // from 100 to 199, is set by hand.
  for (int x = 100; x < 200; ++x) SetBlackDot(x, 100);
  // A region fill is the engine's paint call.
  HRGN region = CreateRectRgn(150, 50, 300, 150);
  EXPECT_TRUE(FillRgn(dc_, region, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))));
  DeleteObject(region);
  // The region starts at x = 150, so the left 50 dots survive and the right 50 are cleared.
  EXPECT_EQ(BlackDots(Box{100, 100, 150, 101}), 50);
  EXPECT_EQ(BlackDots(Box{150, 100, 200, 101}), 0);
  // Black drawing stays in the colour picture when the panel is not used.
  Text(120, 400, u"K", kBlackColor);
  EXPECT_EQ(BlackDots(Box{100, 330, 300, 430}), 0);
  EXPECT_GT(ColorDots(Box{100, 330, 300, 430}, kBlackColor), 100);
  const std::string stream = Finish();
  EXPECT_NE(stream.find(kSkipBlack), std::string::npos);
}

TEST_F(DrawingHooks, BlackLinesGoToTheBlackPanel) {
  s().blackPanel = kBlackPanelTextOnly;
  Begin();
  HPEN pen = CreatePen(PS_SOLID, 3, kBlackColor);
  HGDIOBJ old = SelectObject(dc_, pen);
  EXPECT_TRUE(MoveToEx(dc_, 100, 500, nullptr));
  EXPECT_TRUE(LineTo(dc_, 900, 500));
  SelectObject(dc_, old);
  DeleteObject(pen);
  EXPECT_TRUE(BlackAt(500, 500));
  // The colour surface is still white under the line, so the pen was sent to the black panel
  // alone.
  EXPECT_EQ(ColorAt(500, 500), 0xFFFFFFu);
  Finish();
}

TEST_F(DrawingHooks, SidesWithoutBlackRedirectionKeepBlackInColour) {
  // Overrides the ribbon from SetUp and must come before Begin. Although blackPanel asks for text
  // on the panel, a ribbon without one wins.
  Ribbon(6);  // YMC: no resin black panel
  s().blackPanel = kBlackPanelTextOnly;
  Begin();
  Text(120, 170, u"CARD", kBlackColor);
  EXPECT_EQ(BlackDots(kTextBox), 0);
  EXPECT_GT(ColorDots(kTextBox, kBlackColor), 1000);
  Finish();
}

// Pictures through StretchDIBits: a one-bit picture and a 24-bit one.
struct OneBit {
  BITMAPINFOHEADER header;
  RGBQUAD colors[2];
};

class DrawingPictures : public DrawingHooks {
 protected:
  // A 64 x 64 one-bit picture with a black left half (bit 0 = entry 0 = black).
  void OneBitPicture(int x, int y, int w, int h) {
    OneBit info{};
    info.header = BITMAPINFOHEADER{40, 64, 64, 1, 1, BI_RGB, 0, 0, 0, 2, 2};
    info.colors[0] = RGBQUAD{0, 0, 0, 0};
    info.colors[1] = RGBQUAD{255, 255, 255, 0};
    // 64 dots at one bit are 8 bytes, already a multiple of 4 as DIB rows require, so no padding
    // is needed. The rows are identical, so the bottom-up order does not show.
    std::vector<BYTE> bits(8 * 64);
    for (int row = 0; row < 64; ++row)
      for (int i = 0; i < 8; ++i) bits[row * 8 + i] = i < 4 ? 0x00 : 0xFF;
    EXPECT_GT(StretchDIBits(dc_, x, y, w, h, 0, 0, 64, 64, bits.data(), reinterpret_cast<BITMAPINFO*>(&info),
                            DIB_RGB_COLORS, SRCCOPY),
              0);
  }
  // A 64 x 64 24-bit picture: dark blue left half, yellow right half.
  void ColorPicture(int x, int y, int w, int h) {
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{40, 64, 64, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    // A row takes 64 x 3 = 192 bytes, again a multiple of 4, so there is no padding to skip.
    std::vector<BYTE> bits(64 * 3 * 64);
    for (int row = 0; row < 64; ++row)
      for (int col = 0; col < 64; ++col) {
        BYTE* dot = &bits[(row * 64 + col) * 3];
        if (col < 32)
          dot[0] = 0x60, dot[1] = 0, dot[2] = 0;
        else
          dot[0] = 0, dot[1] = 0xFF, dot[2] = 0xFF;
      }
    EXPECT_GT(StretchDIBits(dc_, x, y, w, h, 0, 0, 64, 64, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY), 0);
  }
};

TEST_F(DrawingPictures, OneBitPicturesGoToTheBlackPanelWithBlackBitmap) {
  s().blackPanel = kBlackPanelExceptColorPicture;
  s().blackBitmap = 1;
  Begin();
  // The same picture is drawn once at its own size and once at double size, because copying and
  // stretching have separate routes and both must reach the black panel.
  OneBitPicture(100, 100, 64, 64);    // copied
  OneBitPicture(300, 100, 128, 128);  // stretched
  EXPECT_EQ(BlackDots(Box{100, 100, 132, 164}), 32 * 64);
  EXPECT_EQ(BlackDots(Box{132, 100, 164, 164}), 0);
  // Stretched to double size, the black half is 64 dots wide and 128 high.
  EXPECT_EQ(BlackDots(Box{300, 100, 364, 228}), 64 * 128);
  EXPECT_EQ(BlackDots(Box{364, 100, 428, 228}), 0);
  // The box spans both pictures and the gap between them. Being white throughout, it shows that
  // neither left colour behind.
  EXPECT_EQ(ColorDots(Box{100, 100, 428, 228}, 0xFFFFFF), 328 * 128);
  Finish();
}

TEST_F(DrawingPictures, PartOfAOneBitPictureIsCopiedDotForDot) {
  s().blackPanel = kBlackPanelExceptColorPicture;
  s().blackBitmap = 1;
  Begin();
  OneBit info{};
  info.header = BITMAPINFOHEADER{40, 64, 64, 1, 1, BI_RGB, 0, 0, 0, 2, 2};
  info.colors[0] = RGBQUAD{0, 0, 0, 0};
  info.colors[1] = RGBQUAD{255, 255, 255, 0};
  std::vector<BYTE> bits(8 * 64);
  for (int row = 0; row < 64; ++row)
    for (int i = 0; i < 8; ++i) bits[row * 8 + i] = i < 4 ? 0x00 : 0xFF;  // black left half
  // Columns 16 to 47 only: 16 black columns, then 16 white ones.
  EXPECT_GT(StretchDIBits(dc_, 500, 100, 32, 64, 16, 0, 32, 64, bits.data(), reinterpret_cast<BITMAPINFO*>(&info),
                          DIB_RGB_COLORS, SRCCOPY),
            0);
  // The source starts at column 16 and black ends at column 32, so 16 black columns arrive at x =
  // 500 to 515. An ignored source offset would give 32.
  EXPECT_EQ(BlackDots(Box{500, 100, 516, 164}), 16 * 64);
  EXPECT_EQ(BlackDots(Box{516, 100, 532, 164}), 0);
  Finish();
}

TEST_F(DrawingPictures, OneBitPicturesStayInColourWithoutBlackBitmap) {
  s().blackPanel = kBlackPanelExceptColorPicture;
  s().blackBitmap = 0;
  Begin();
  OneBitPicture(100, 100, 64, 64);
  EXPECT_EQ(BlackDots(Box{100, 100, 164, 164}), 0);
  // The black half arrives as 32 x 64 black dots in the colour picture instead.
  EXPECT_EQ(ColorDots(Box{100, 100, 132, 164}, kBlackColor), 32 * 64);
  Finish();
}

TEST_F(DrawingPictures, ColourPicturesRemoveBlackUnderThem) {
  s().blackPanel = kBlackPanelTextOnly;
  Begin();
  Text(120, 170, u"CARD 42", kBlackColor);
  // Makes sure that there is black under both picture areas taken together; without it the zero
  // counts below would prove nothing.
  ASSERT_GT(BlackDots(Box{120, 100, 248, 200}), 500);
  ColorPicture(120, 100, 64, 64);   // copied: white on the black panel first
  ColorPicture(184, 100, 64, 128);  // stretched: white on the black panel after
  // The yellow half must clear the panel as fully as the blue one: what counts is the area of the
  // picture, not how dark its dots are.
  EXPECT_EQ(BlackDots(Box{120, 100, 184, 164}), 0);
  EXPECT_EQ(BlackDots(Box{184, 100, 248, 228}), 0);
  EXPECT_GT(BlackDots(Box{248, 100, 700, 200}), 500);  // the rest of the text stays
  EXPECT_EQ(ColorAt(130, 110), RGB(0, 0, 0x60));
  // The stretched picture covers x 184 to 247 and changes colour at 216, so x = 240 is in the
  // yellow half.
  EXPECT_EQ(ColorAt(240, 200), RGB(0xFF, 0xFF, 0));
  Finish();
}

TEST_F(DrawingPictures, BlackPatternBlitsGoToTheBlackPanelAndColourBlitsClearIt) {
  s().blackPanel = kBlackPanelExceptColorPicture;
  s().blackBitmap = 1;
  Begin();
  SelectObject(dc_, GetStockObject(BLACK_BRUSH));
  EXPECT_TRUE(PatBlt(dc_, 100, 100, 200, 50, PATCOPY));
  // The black brush fills the black panel, and the next check finds the colour picture still white
  // there.
  EXPECT_EQ(BlackDots(Box{100, 100, 300, 150}), 200 * 50);
  EXPECT_EQ(ColorDots(Box{100, 100, 300, 150}, 0xFFFFFF), 200 * 50);
  HBRUSH red = CreateSolidBrush(kRed);
  SelectObject(dc_, red);
  EXPECT_TRUE(PatBlt(dc_, 150, 100, 50, 50, PATCOPY));
  SelectObject(dc_, GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
  EXPECT_EQ(BlackDots(Box{150, 100, 200, 150}), 0);
  EXPECT_EQ(ColorDots(Box{150, 100, 200, 150}, kRed), 50 * 50);
  // The red blit covered x 150 to 199 only, so the black to the left of it is untouched.
  EXPECT_EQ(BlackDots(Box{100, 100, 150, 150}), 50 * 50);
  Finish();
}

// --- Text capture through the engine ---

class DrawingCapture : public DrawingHooks {
 protected:
  void SetUp() override {
    // The base has to run first: it fills the record with the example settings, and the encoder
    // values below are then set over them.
    DrawingHooks::SetUp();
    s().encoder.present = 1;
    s().encoder.macroProcessing = 1;
    std::strcpy(s().encoder.startOfData, "${");
    std::strcpy(s().encoder.endOfData, "}$");
  }
  // Counts the dots that are not white in the colour picture plus those on the black panel. A dot
  // inked on both counts twice, so use the result as none or plenty, not as an exact area.
  int AnyInk(Box b) { return (b.right - b.left) * (b.bottom - b.top) - ColorDots(b, 0xFFFFFF) + BlackDots(b); }
};

TEST_F(DrawingCapture, CapturedRunsAreNotDrawn) {
  Begin();
  // The first two runs match a capture form, a leading ~C0 or the ${ and }$ markers. The third
  // starts with ~4 and is drawn like ordinary text.
  Text(100, 170, u"~C0&B 1 2222", kBlackColor);
  Text(100, 300, u"${2XYZ}$", kBlackColor);
  Text(100, 450, u"~4xyz", kBlackColor);
  EXPECT_EQ(AnyInk(Box{0, 0, 1024, 320}), 0);
  EXPECT_GT(AnyInk(Box{0, 380, 1024, 480}), 200);
  const std::string stream = Finish();
  const std::string header = Header("JOB 0", YmckoHead());
  // rfind with position 0 tests whether the stream begins with the header; the check after it does
  // the same with what follows.
  ASSERT_EQ(stream.rfind(header, 0), 0u);
  // The captured data is sent in a different order from the drawing. ${2XYZ}$ becomes &B 2 XYZ and
  // comes before &E*, while the text after ~C0, drawn first, follows it unchanged.
  EXPECT_EQ(
      stream.substr(header.size()).rfind(Cmd("&R") + Cmd("&B 2 XYZ") + Cmd("&E*") + Cmd("&B 1 2222") + kE + "$F\r", 0),
      0u)
      << Show(stream.substr(header.size(), 80));
}

TEST_F(DrawingCapture, GlyphIndexTextIsMappedBackThroughTheFont) {
  Begin();
  LOGFONTW font{};
  font.lfHeight = -40;
  std::u16string face = u"DejaVu Sans";
  face.copy(font.lfFaceName, face.size());
  HFONT hfont = CreateFontIndirectW(&font);
  HGDIOBJ old = SelectObject(dc_, hfont);
  // The digit after ~ becomes the number in the &B command. The leading % and the closing ? are
  // not passed on, so the stream carries B4217^ANN.
  const std::u16string text = u"~1%B4217^ANN?";
  std::vector<WORD> glyphs(text.size());
  ASSERT_NE(GetGlyphIndicesW(dc_, text.c_str(), static_cast<int>(text.size()), glyphs.data(), 0), GDI_ERROR);
  // With ETO_GLYPH_INDEX the string holds glyph numbers instead of characters. They must be turned
  // back into text through the font before the run can be recognised as a capture.
  const std::u16string handles(glyphs.begin(), glyphs.end());
  EXPECT_TRUE(ExtTextOutW(dc_, 100, 200, ETO_GLYPH_INDEX, nullptr, handles.c_str(), static_cast<UINT>(handles.size()),
                          nullptr));
  SelectObject(dc_, old);
  DeleteObject(hfont);
  EXPECT_EQ(AnyInk(Box{0, 100, 1024, 260}), 0);
  const std::string stream = Finish();
  EXPECT_NE(stream.find(Cmd("&R") + Cmd("&B 1 B4217^ANN") + Cmd("&E*")), std::string::npos)
      << Show(stream.substr(0, 200));
}

// --- Escapes and pages ---

TEST_F(DrawingHooks, PassThroughWritesTheBytesAfterTheCountWord) {
  Begin();
  const WORD query[1] = {PASSTHROUGH};
  EXPECT_EQ(ExtEscape(dc_, QUERYESCSUPPORT, 2, reinterpret_cast<LPCSTR>(query), 0, nullptr), 1);
  const WORD other[1] = {QUERYESCSUPPORT};
  EXPECT_EQ(ExtEscape(dc_, QUERYESCSUPPORT, 2, reinterpret_cast<LPCSTR>(other), 0, nullptr), 0);
  // One byte of input cannot hold the escape number being asked about, so the answer is 0 even for
  // a supported escape.
  EXPECT_EQ(ExtEscape(dc_, QUERYESCSUPPORT, 1, reinterpret_cast<LPCSTR>(query), 0, nullptr), 0);
  // The first two bytes form a count word of 99, far more than follows. The 8 bytes after it are
  // written whole, so the length comes from the size of the input and not from that word.
  const char data[10] = {'\x63', '\x00', '\x1b', 'R', 'A', 'W', ' ', '1', '2', '\r'};
  EXPECT_GT(ExtEscape(dc_, PASSTHROUGH, 10, data, 0, nullptr), 0);
  EXPECT_EQ(ExtEscape(dc_, PASSTHROUGH, 1, data, 0, nullptr), 0);
  EXPECT_EQ(ExtEscape(dc_, 4321, 10, data, 0, nullptr), 0);
  const std::string stream = Finish();
  // Written at once, before the page and its job header.
  EXPECT_EQ(stream.rfind(kE + "RAW 12\r" + kE + "MASTER\r", 0), 0u) << Show(stream.substr(0, 40));
}

TEST_F(DrawingHooks, HooksOutsideAStartedPageReturnFalse) {
  Begin();
  ASSERT_GT(EndPage(dc_), 0);
  // The driver's own table, called as the engine would between two pages.
  std::u16string path;
  // The library is loaded by path to get at its function table, since the application calls would
  // not reach the hooks between pages.
  ASSERT_TRUE(card::Utf8ToUtf16(host::DriverFilePath(host::DriverFile::RenderLibrary), &path));
  HMODULE module = LoadLibraryW(path.c_str());
  ASSERT_NE(module, nullptr);
  auto enable =
      ProcAs<PFN_DrvEnableDriver>(GetProcAddress(module, "DrvEnableDriver"));
  ASSERT_NE(enable, nullptr);
  DRVENABLEDATA data{};
  ASSERT_TRUE(enable(DDI_DRIVER_VERSION_NT5, sizeof data, &data));
  // Looks a hook up by its index number, because the order of the table is not fixed. An index
  // that is not in the table gives a null pointer.
  auto fn = [&](ULONG index) {
    for (ULONG i = 0; i < data.c; ++i)
      if (data.pdrvfn[i].iFunc == index) return data.pdrvfn[i].pfn;
    return PFN{};
  };
  SURFOBJ* so = EngLockSurface(host::DcSurface(dc_));
  ASSERT_NE(so, nullptr);
  // A solid black brush would be sent to a panel during a page, so a hook that failed to refuse
  // could leave a mark for the dot count further down.
  BRUSHOBJ black{0, nullptr, 0};
  RECTL box{10, 10, 20, 20};
  POINTL origin{0, 0}, at{0, 0};
  CLIPOBJ* clip = host::CreateClipObject(&box, 1);
  const POINTL corners[3] = {{10, 10}, {20, 10}, {20, 20}};
  PATHOBJ* path3 = host::CreatePolygonPath(corners, 3, true);
  LINEATTRS line{};
  XFORMOBJ xform{};
  LOGFONTW font{};
  font.lfHeight = -30;
  FONTOBJ* fo = host::CreateFontObject(font);
  STROBJ* text = host::CreateStringObject(fo, u"A", 1, POINTL{10, 40}, false);
  // 0x0D0D is R2_COPYPEN for foreground and background, a plain overwrite. The arguments are
  // otherwise usable, which leaves the missing page as the reason for FALSE.
  EXPECT_FALSE(
      FromPfn<PFN_DrvStrokePath>(fn(INDEX_DrvStrokePath))(so, path3, clip, &xform, &black, &origin, &line, 0x0D0D));
  EXPECT_FALSE(
      FromPfn<PFN_DrvFillPath>(fn(INDEX_DrvFillPath))(so, path3, clip, &black, &origin, 0x0D0D, FP_ALTERNATEMODE));
  EXPECT_FALSE(FromPfn<PFN_DrvStrokeAndFillPath>(fn(INDEX_DrvStrokeAndFillPath))(
      so, path3, clip, &xform, &black, &line, &black, &origin, 0x0D0D, FP_ALTERNATEMODE));
  EXPECT_FALSE(FromPfn<PFN_DrvLineTo>(fn(INDEX_DrvLineTo))(so, clip, &black, 10, 10, 20, 20, nullptr, 0x0D0D));
  EXPECT_FALSE(FromPfn<PFN_DrvPaint>(fn(INDEX_DrvPaint))(so, clip, &black, &origin, 0x0D0D));
  EXPECT_FALSE(FromPfn<PFN_DrvBitBlt>(fn(INDEX_DrvBitBlt))(so, nullptr, nullptr, clip, nullptr, &box, nullptr, nullptr,
                                                           &black, &origin, 0xF0F0));
  EXPECT_FALSE(FromPfn<PFN_DrvCopyBits>(fn(INDEX_DrvCopyBits))(so, so, clip, nullptr, &box, &at));
  EXPECT_FALSE(FromPfn<PFN_DrvStretchBlt>(fn(INDEX_DrvStretchBlt))(so, so, nullptr, clip, nullptr, nullptr, nullptr,
                                                                   &box, &box, nullptr, COLORONCOLOR));
  EXPECT_FALSE(FromPfn<PFN_DrvTextOut>(fn(INDEX_DrvTextOut))(so, text, fo, clip, nullptr, nullptr, &black, &black,
                                                             nullptr, 0x0D0D));
  // A count word of 4 and then a marker that is easy to find. The last check of the test looks for
  // QZQZ in the stream to show that the refused escape wrote nothing.
  const char raw[6] = {4, 0, 'Q', 'Z', 'Q', 'Z'};
  EXPECT_EQ(FromPfn<PFN_DrvEscape>(fn(INDEX_DrvEscape))(so, PASSTHROUGH, 6, const_cast<char*>(raw), 0, nullptr), 0u);
  EXPECT_EQ(BlackDots(Box{0, 0, 64, 64}), 0);
  // The string object was made from the font object, so it is released first.
  host::DeleteStringObject(text);
  host::DeleteFontObject(fo);
  host::DeletePathObject(path3);
  host::DeleteClipObject(clip);
  EngUnlockSurface(so);
  // Has to run before FreeLibrary, since the function is part of the module.
  FromPfn<PFN_DrvDisableDriver>(ProcAs<PFN>(GetProcAddress(module, "DrvDisableDriver")))();
  FreeLibrary(module);
  // The application's calls fail the same way, and work again once the next page starts.
  EXPECT_FALSE(Rectangle(dc_, 10, 10, 20, 20));
  EXPECT_GT(StartPage(dc_), 0);
  EXPECT_TRUE(Rectangle(dc_, 10, 10, 20, 20));
  const std::string stream = Finish();
  EXPECT_EQ(stream.find("QZQZ"), std::string::npos);
}

// --- Bitmap-based varnish from a file on disk ---

class DrawingVarnish : public DrawingHooks {
 protected:
  // Prints a blank card whose front overlay is the bitmap at `file`; the decoded varnish image.
  std::vector<std::uint8_t> VarnishOf(const std::string& file, bool mirrored, std::string* stream) {
    // Settings come first because Begin passes them on. Nothing is drawn between Begin and Finish,
    // so a varnish image can only come from the overlay settings.
    s().frontOverlay.type = kOverlayBitmap;
    s().frontOverlay.rotate180 = mirrored ? 1 : 0;
    std::u16string path;
    EXPECT_TRUE(card::Utf8ToUtf16(file, &path));
    // The length is limited to one character less than the field, which keeps the last place free
    // for the terminator.
    path.copy(reinterpret_cast<char16_t*>(s().frontOverlay.bitmapPath), kBitmapPathChars - 1);
    Begin();
    *stream = Finish();
    Collect sink;
    vprinter::StreamReader reader;
    reader.Feed(reinterpret_cast<const std::uint8_t*>(stream->data()), stream->size(), sink);
    // An idle reader means that the stream did not end in the middle of a command or an image.
    EXPECT_TRUE(reader.Idle());
    EXPECT_TRUE(sink.anomalies.empty());
    for (const vprinter::ImageBlock& block : sink.images)
      if (block.target == vprinter::ImageTarget::Varnish) {
        EXPECT_EQ(block.problemCount, 0u);
        EXPECT_TRUE(block.closed);
        return std::vector<std::uint8_t>(block.image.begin(), block.image.end());
      }
    // An empty result stands for no varnish image in the stream, which is what the missing and
    // foreign files are expected to give.
    return {};
  }
  std::string WriteBmp(const std::string& name, const std::vector<BYTE>& bytes) {
    const std::string file = root_.path() + "/" + name;
    // The stream is a temporary and is closed at the end of this statement, so the file is
    // complete when its name is returned.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
  }
};

// Repeats every 12 dots across and 20 down. The solid first column breaks the symmetry, so a
// turned or shifted picture does not match by chance.
bool VarnishPattern(int x, int y) { return (x / 3 + y / 5) % 4 == 0 || x == 0; }

TEST_F(DrawingVarnish, HalfSizeBitmapArrivesDoubled) {
  const std::string file = WriteBmp("v.bmp", MakeOneBitBmp(512, 320, VarnishPattern));
  std::string stream;
  const std::vector<std::uint8_t> image = VarnishOf(file, false, &stream);
  EXPECT_NE(stream.find(Cmd("vF") + kE + "vG 0 0 12 640 1024 1\r" + kE + "Z"), std::string::npos);
  ASSERT_EQ(image.size(), vprinter::kCardDots);
  int mismatches = 0;
  for (int y = 0; y < 640; ++y)
    for (int x = 0; x < 1024; ++x) mismatches += (image[y * 1024 + x] != 0) != VarnishPattern(x / 2, y / 2);
  EXPECT_EQ(mismatches, 0);
}

TEST_F(DrawingVarnish, MirroredBitmapArrivesTurned) {
  const std::string file = WriteBmp("v.bmp", MakeOneBitBmp(1024, 640, VarnishPattern));
  std::string stream;
  const std::vector<std::uint8_t> image = VarnishOf(file, true, &stream);
  ASSERT_EQ(image.size(), vprinter::kCardDots);
  int mismatches = 0;
  for (int y = 0; y < 640; ++y)
    for (int x = 0; x < 1024; ++x) mismatches += (image[y * 1024 + x] != 0) != VarnishPattern(1023 - x, 639 - y);
  EXPECT_EQ(mismatches, 0);
}

TEST_F(DrawingVarnish, MissingOrForeignFilesGiveNoVarnishImage) {
  std::vector<BYTE> deep = MakeOneBitBmp(64, 64, VarnishPattern);
  // Byte 28 of a BMP file is the low byte of its bit count. With 24 there the file no longer
  // claims to be a one-bit picture.
  deep[28] = 24;
  for (const std::string& file : {root_.path() + "/none.bmp", WriteBmp("deep.bmp", deep), WriteBmp("empty.bmp", {})}) {
    std::string stream;
    EXPECT_TRUE(VarnishOf(file, false, &stream).empty()) << file;
    // The overlay command is still sent but followed directly by IV 31 and MO, with no image
    // between, so a bitmap that cannot be used does not stop the card.
    EXPECT_NE(stream.find(kSkipBlack + Cmd("vF") + Cmd("IV 31") + Cmd("MO")), std::string::npos) << Show(stream);
  }
}

}  // namespace
}  // namespace render_test
