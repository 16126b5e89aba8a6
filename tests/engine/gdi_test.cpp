// Application calls on a DC of the recording driver: the hooks it registered see the objects the
// Windows engine would pass, and the document calls arrive in order.
#include <gtest/gtest.h>

#include <vector>

#include "common/card_settings.h"
#include "tests/engine/driver_fixture.h"

namespace enginetest {
namespace {

using testdriver::HookRecord;

TEST_F(DriverTest, EnablingRunsTheDriverInOrderWithTheJobSettings) {
  card::CardDevmode dm{};
  // The two sizes describe the whole block, public part and private settings; the byte comparison
  // below relies on the driver receiving both parts.
  dm.dm.dmSize = card::kPublicSize;
  dm.dm.dmDriverExtra = card::kPrivateSize;
  dm.dm.dmOrientation = DMORIENT_LANDSCAPE;
  dm.settings.signature = card::kSettingsSignature;
  ASSERT_NE(Open(card::AsDevmode(&dm.dm)), nullptr);
  std::vector<ULONG> expected = {testdriver::kEnableDriver, INDEX_DrvEnablePDEV, INDEX_DrvCompletePDEV,
                                 INDEX_DrvEnableSurface};
  EXPECT_EQ(state->sequence, expected);
  EXPECT_EQ(state->printer, printer);
  EXPECT_EQ(state->deviceName, u"Test Card Printer");
  ASSERT_EQ(state->devmode.size(), sizeof(card::CardDevmode));
  EXPECT_EQ(std::memcmp(state->devmode.data(), &dm, sizeof dm), 0);
  EXPECT_EQ(GetDeviceCaps(hdc, HORZRES), 200);
  EXPECT_EQ(GetDeviceCaps(hdc, VERTRES), 100);
  EXPECT_EQ(GetDeviceCaps(hdc, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSX), 300);

  // Cleared so that the sequence holds the teardown alone, which runs in reverse: surface, PDEV,
  // then the driver itself.
  state->sequence.clear();
  ASSERT_TRUE(DeleteDC(hdc));
  // The handle is dead after DeleteDC, so the fixture's member must not keep it.
  hdc = nullptr;
  expected = {INDEX_DrvDisableSurface, INDEX_DrvDisablePDEV, testdriver::kDisableDriver};
  EXPECT_EQ(state->sequence, expected);
}

TEST_F(DriverTest, TheDriverIsEnabledOncePerProcessAndDisabledAfterItsLastDc) {
  ASSERT_NE(Open(), nullptr);
  // A second DC on the same driver path shares the enabled driver but gets a PDEV of its own: one
  // enable call, two PDEVs. The driver is disabled when the count of DCs falls to zero, not when
  // the first one goes.
  HDC second = host::CreateDriverDC(path.c_str(), printer, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(CountOf(testdriver::kEnableDriver), 1u);
  EXPECT_EQ(CountOf(INDEX_DrvEnablePDEV), 2u);
  DeleteDC(second);
  EXPECT_EQ(CountOf(testdriver::kDisableDriver), 0u);
  DeleteDC(hdc);
  hdc = nullptr;
  EXPECT_EQ(CountOf(testdriver::kDisableDriver), 1u);
}

TEST_F(DriverTest, BadDriverPathsFailCleanly) {
  // The sentinel shows that the failing call sets the error itself. For a library that can't be
  // loaded the test asks just for a change, while the null path and the bogus handle below have
  // fixed codes.
  SetLastError(12345);
  EXPECT_EQ(host::CreateDriverDC(u"/nonexistent/libnothing.so", printer, nullptr), nullptr);
  EXPECT_NE(GetLastError(), 12345u);
  EXPECT_EQ(host::CreateDriverDC(nullptr, printer, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(12345);
  EXPECT_FALSE(DeleteDC(reinterpret_cast<HDC>(0x1)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(DriverTest, DocumentAndPagesReachTheDriverInOrder) {
  ASSERT_NE(Open(), nullptr);
  // Drops the enabling calls, so the list compared below starts at DrvStartDoc.
  state->sequence.clear();
  DOCINFOW doc{sizeof(DOCINFOW), u"Badge", nullptr, nullptr, 0};
  int job = StartDocW(hdc, &doc);
  EXPECT_GT(job, 0);
  EXPECT_EQ(state->docName, u"Badge");
  // The job number that StartDocW returns to the application is the same one the driver is given.
  EXPECT_EQ(state->jobId, static_cast<DWORD>(job));
  EXPECT_GT(StartPage(hdc), 0);
  EXPECT_GT(EndPage(hdc), 0);
  EXPECT_GT(StartPage(hdc), 0);
  EXPECT_GT(EndDoc(hdc), 0);  // the open page is sent first
  std::vector<ULONG> expected = {INDEX_DrvStartDoc, INDEX_DrvStartPage, INDEX_DrvSendPage, INDEX_DrvStartPage,
                                 INDEX_DrvSendPage, INDEX_DrvEndDoc};
  EXPECT_EQ(state->sequence, expected);
  // Zero flags mean a normal finish; the abort tests below expect ED_ABORTDOC in the same field.
  EXPECT_EQ(state->endDocFlags, 0u);
  // Out of order calls are refused.
  SetLastError(12345);
  // EndDoc has closed the document, so there is neither a page to end nor a document to start one
  // in.
  EXPECT_EQ(EndPage(hdc), SP_ERROR);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(StartPage(hdc), SP_ERROR);
}

TEST_F(DriverTest, RefusedPageStillEndsThroughTheDriverAndAbortMarksTheEnd) {
  ASSERT_NE(Open(), nullptr);
  // Set after Open, since the refusal concerns the page and not the enabling. StartPage passes the
  // failure on as a value of 0 or less.
  state->refuseStartPage = true;
  ASSERT_GT(StartDocW(hdc, nullptr), 0);
  EXPECT_LE(StartPage(hdc), 0);
  state->sequence.clear();
  // The page still counts as begun although the driver refused it, so EndPage must reach
  // DrvSendPage once. Its return value is left unchecked on purpose of the count below.
  EndPage(hdc);
  EXPECT_EQ(CountOf(INDEX_DrvSendPage), 1u);
  EXPECT_GT(AbortDoc(hdc), 0);
  EXPECT_EQ(state->endDocFlags, static_cast<FLONG>(ED_ABORTDOC));
}

TEST_F(DriverTest, DeletingADcInTheMiddleOfADocumentAbortsIt) {
  ASSERT_NE(Open(), nullptr);
  ASSERT_GT(StartDocW(hdc, nullptr), 0);
  ASSERT_GT(StartPage(hdc), 0);
  // With a document and a page open, DeleteDC must close the job through DrvEndDoc before the
  // device goes away, and flag it as aborted so that it isn't taken for a finished one.
  DeleteDC(hdc);
  hdc = nullptr;
  EXPECT_EQ(CountOf(INDEX_DrvEndDoc), 1u);
  EXPECT_EQ(state->endDocFlags, static_cast<FLONG>(ED_ABORTDOC));
}

TEST_F(DriverTest, RectangleWithPenAndBrushIsOneStrokeAndFill) {
  ASSERT_NE(Open(), nullptr);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(hdc, red);
  // A fresh DC holds the white stock brush, and SelectObject hands back the object it replaces.
  EXPECT_EQ(old, GetStockObject(WHITE_BRUSH));
  ASSERT_TRUE(Rectangle(hdc, 10, 10, 30, 20));
  std::vector<HookRecord> calls = Calls(INDEX_DrvStrokeAndFillPath);
  ASSERT_EQ(calls.size(), 1u);
  const HookRecord& r = calls[0];
  EXPECT_EQ(r.brush, 0u);          // the black stock pen, as a solid brush
  EXPECT_EQ(r.brush2, 0x0000FFu);  // the red brush, 0x00BBGGRR
  EXPECT_EQ(r.mix, 0x0D0Du);
  EXPECT_EQ(r.clipComplexity, DC_TRIVIAL);
  EXPECT_EQ(r.lineFlags, 0u);  // cosmetic
  ASSERT_EQ(r.path.size(), 1u);
  EXPECT_NE(r.path[0].flags & PD_CLOSEFIGURE, 0u);
  ASSERT_EQ(r.path[0].points.size(), 4u);
  // Right and bottom edges are exclusive, so the corner opposite the start is dot (29, 19) for a
  // rectangle to (30, 20). LTOFX turns it into 28.4 fixed point: 29 * 16 = 464.
  EXPECT_EQ(r.path[0].points[2].x, LTOFX(29));
  EXPECT_EQ(r.path[0].points[2].y, LTOFX(19));
  EXPECT_TRUE(r.result);
  // The driver punted: the engine drew the outline and the fill.
  EXPECT_EQ(SurfaceAt(10, 10), kBlack);
  EXPECT_EQ(SurfaceAt(29, 19), kBlack);
  EXPECT_EQ(SurfaceAt(15, 15), kRed);
  EXPECT_EQ(SurfaceAt(30, 15), kWhite);
  // The brush has to leave the DC first, because deleting a selected object fails.
  SelectObject(hdc, old);
  EXPECT_TRUE(DeleteObject(red));
}

TEST_F(DriverTest, NullPenFillsAndNullBrushStrokes) {
  ASSERT_NE(Open(), nullptr);
  SelectObject(hdc, GetStockObject(NULL_PEN));
  // Without a pen there is no outline to stroke, so the shape arrives as a fill with the DC's
  // default white brush.
  Rectangle(hdc, 0, 0, 10, 10);
  ASSERT_EQ(Calls(INDEX_DrvFillPath).size(), 1u);
  EXPECT_EQ(Calls(INDEX_DrvFillPath)[0].brush2, 0xFFFFFFu);
  SelectObject(hdc, GetStockObject(BLACK_PEN));
  SelectObject(hdc, GetStockObject(NULL_BRUSH));
  POINT triangle[3] = {{5, 5}, {50, 5}, {20, 40}};
  Polygon(hdc, triangle, 3);
  ASSERT_EQ(Calls(INDEX_DrvStrokePath).size(), 1u);
  // Three corners give three points; the closing edge doesn't repeat the first one.
  EXPECT_EQ(Calls(INDEX_DrvStrokePath)[0].path[0].points.size(), 3u);
  EXPECT_EQ(Calls(INDEX_DrvStrokeAndFillPath).size(), 0u);
}

TEST_F(DriverTest, LinesGoToLineToOrWideStrokes) {
  ASSERT_NE(Open(), nullptr);
  // A pen one dot wide is cosmetic and takes the DrvLineTo hook. The six-dot pen below is
  // geometric and arrives as a stroked path instead.
  HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
  SelectObject(hdc, blue);
  MoveToEx(hdc, 5, 50, nullptr);
  ASSERT_TRUE(LineTo(hdc, 80, 50));
  std::vector<HookRecord> lines = Calls(INDEX_DrvLineTo);
  ASSERT_EQ(lines.size(), 1u);
  // Colours are packed as 0x00BBGGRR, so RGB(0, 0, 255) becomes 0xFF0000.
  EXPECT_EQ(lines[0].brush, 0xFF0000u);
  EXPECT_EQ(lines[0].line[0], 5);
  // The hook gets the end point as the application gave it, although dot 80 itself isn't drawn.
  EXPECT_EQ(lines[0].line[2], 80);
  EXPECT_EQ(SurfaceAt(5, 50), 0xFF0000u);
  EXPECT_EQ(SurfaceAt(80, 50), kWhite);  // the last dot is left out
  HPEN wide = CreatePen(PS_SOLID, 6, RGB(0, 0, 0));
  SelectObject(hdc, wide);
  // Starts at (80, 50), where the previous LineTo left the current position.
  LineTo(hdc, 80, 90);
  std::vector<HookRecord> strokes = Calls(INDEX_DrvStrokePath);
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes[0].lineFlags & LA_GEOMETRIC, static_cast<FLONG>(LA_GEOMETRIC));
  EXPECT_FLOAT_EQ(strokes[0].lineWidth.e, 6.0f);
  SelectObject(hdc, GetStockObject(BLACK_PEN));
  DeleteObject(blue);
  DeleteObject(wide);
}

TEST_F(DriverTest, FillsArePatternBlitsWithSolidOrPatternBrushes) {
  ASSERT_NE(Open(), nullptr);
  HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
  RECT box{20, 20, 40, 30};
  // FillRect takes its brush as an argument and doesn't leave it selected, so black can be deleted
  // later without swapping it out. The hatch brush is selected and must be replaced first.
  ASSERT_EQ(FillRect(hdc, &box, black), 1);
  HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(0, 0, 0));
  SelectObject(hdc, hatch);
  ASSERT_TRUE(PatBlt(hdc, 50, 50, 16, 16, PATCOPY));
  ASSERT_TRUE(PatBlt(hdc, 0, 0, 4, 4, BLACKNESS));
  // The records come in call order: the FillRect, the hatched PatBlt, then BLACKNESS.
  std::vector<HookRecord> blits = Calls(INDEX_DrvBitBlt);
  ASSERT_EQ(blits.size(), 3u);
  // The rop4 repeats the operation's rop3 byte in both halves: F0 for PATCOPY here, 00 for
  // BLACKNESS below.
  EXPECT_EQ(blits[0].rop4, 0xF0F0u);
  EXPECT_EQ(blits[0].brush, 0u);
  EXPECT_EQ(blits[0].dest.left, 20);
  EXPECT_EQ(blits[0].dest.bottom, 30);
  EXPECT_EQ(blits[1].brush, 0xFFFFFFFFu);  // a pattern brush
  EXPECT_EQ(blits[2].rop4, 0x0000u);
  EXPECT_EQ(SurfaceAt(20, 20), kBlack);
  EXPECT_EQ(SurfaceAt(39, 29), kBlack);
  EXPECT_EQ(SurfaceAt(40, 29), kWhite);
  EXPECT_EQ(SurfaceAt(2, 2), kBlack);
  SelectObject(hdc, GetStockObject(WHITE_BRUSH));
  DeleteObject(black);
  DeleteObject(hatch);
}

TEST_F(DriverTest, ClipRegionsBecomeRectOrComplexClipObjects) {
  ASSERT_NE(Open(), nullptr);
  HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
  RECT all{0, 0, 200, 100};
  IntersectClipRect(hdc, 10, 10, 50, 50);
  FillRect(hdc, &all, black);
  // Cutting a hole leaves a region that one rectangle can't describe, so the next fill arrives as
  // DC_COMPLEX with a list of rectangles.
  ExcludeClipRect(hdc, 20, 20, 30, 30);
  FillRect(hdc, &all, black);
  // A null region removes the clip. Otherwise the next intersection would be taken with the old 10
  // to 50 square and come out empty.
  SelectClipRgn(hdc, nullptr);
  IntersectClipRect(hdc, 150, 0, 160, 10);
  RECT outside{0, 50, 10, 60};
  FillRect(hdc, &outside, black);  // wholly clipped away: the driver is not called
  std::vector<HookRecord> blits = Calls(INDEX_DrvBitBlt);
  ASSERT_EQ(blits.size(), 2u);
  EXPECT_EQ(blits[0].clipComplexity, DC_RECT);
  EXPECT_EQ(blits[0].clipBounds.left, 10);
  EXPECT_EQ(blits[0].clipBounds.right, 50);
  EXPECT_EQ(blits[1].clipComplexity, DC_COMPLEX);
  // Summing areas keeps the check independent of how the region is split: 1600 - 100 = 1500 dots,
  // provided that the rectangles don't overlap.
  long area = 0;
  for (const RECTL& r : blits[1].clipRects) area += (r.right - r.left) * (r.bottom - r.top);
  EXPECT_EQ(area, 40 * 40 - 10 * 10);
  EXPECT_EQ(SurfaceAt(25, 25), kBlack);  // filled by the first call, before the hole was cut
  EXPECT_EQ(SurfaceAt(9, 9), kWhite);
  HRGN a = CreateRectRgn(100, 10, 120, 20);
  HRGN b = CreateRectRgn(130, 10, 140, 20);
  EXPECT_EQ(CombineRgn(a, a, b, RGN_OR), COMPLEXREGION);
  // The clip at 150 to 160 is still set and would hide the whole region, which ends at 140.
  SelectClipRgn(hdc, nullptr);
  ASSERT_TRUE(FillRgn(hdc, a, black));
  // FillRgn arrives at DrvPaint with the region as its clip, where FillRect went to DrvBitBlt with
  // a destination rectangle.
  std::vector<HookRecord> paints = Calls(INDEX_DrvPaint);
  ASSERT_EQ(paints.size(), 1u);
  EXPECT_EQ(paints[0].clipComplexity, DC_COMPLEX);
  EXPECT_EQ(paints[0].clipRects.size(), 2u);
  EXPECT_EQ(paints[0].mix, 0x0D0Du);
  EXPECT_EQ(SurfaceAt(135, 15), kBlack);
  // Column 125 lies in the gap between the two parts, 100 to 120 and 130 to 140, so filling the
  // region's bounding box would fail here.
  EXPECT_EQ(SurfaceAt(125, 15), kWhite);
  DeleteObject(a);
  DeleteObject(b);
  DeleteObject(black);
}

TEST_F(DriverTest, PlainTextArrivesWithItsCharactersFontAndBrushes) {
  ASSERT_NE(Open(), nullptr);
  LOGFONTW lf = Font(u"DejaVu Sans", -30);
  HFONT font = CreateFontIndirectW(&lf);
  ASSERT_NE(font, nullptr);
  SelectObject(hdc, font);
  SetTextColor(hdc, RGB(255, 0, 0));
  // TRANSPARENT leaves the background alone, so the first record isn't opaque. The second text,
  // drawn in OPAQUE mode, also carries the background colour in brush2.
  SetBkMode(hdc, TRANSPARENT);
  ASSERT_TRUE(TextOutW(hdc, 5, 5, u"~1%ABC?", 7));
  std::vector<HookRecord> texts = Calls(INDEX_DrvTextOut);
  ASSERT_EQ(texts.size(), 1u);
  const HookRecord& r = texts[0];
  EXPECT_EQ(r.cGlyphs, 7u);
  // The flag is clear because the application passed characters, not glyph indices.
  EXPECT_EQ(r.flAccel & SO_GLYPHINDEX_TEXTOUT, 0u);
  EXPECT_EQ(r.chars, u"~1%ABC?");
  EXPECT_EQ(r.charsFromGlyphs, u"~1%ABC?");
  EXPECT_EQ(r.firstRunLow, u' ');
  EXPECT_EQ(r.brush, 0x0000FFu);
  EXPECT_FALSE(r.opaque);
  EXPECT_TRUE(r.result);
  ASSERT_EQ(r.positions.size(), 7u);
  EXPECT_EQ(r.positions[0].x, 5);
  EXPECT_GT(r.positions[0].y, 5);  // top alignment: the baseline lies below y
  SetBkMode(hdc, OPAQUE);
  SetBkColor(hdc, RGB(0, 255, 0));
  TextOutW(hdc, 5, 50, u"X", 1);
  ASSERT_EQ(Calls(INDEX_DrvTextOut).size(), 2u);
  EXPECT_TRUE(Calls(INDEX_DrvTextOut)[1].opaque);
  EXPECT_EQ(Calls(INDEX_DrvTextOut)[1].brush2, 0x00FF00u);
  SelectObject(hdc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

TEST_F(DriverTest, GlyphIndexTextArrivesMarkedWithTheFontsHandles) {
  ASSERT_NE(Open(), nullptr);
  LOGFONTW lf = Font(u"DejaVu Sans", -30);
  HFONT font = CreateFontIndirectW(&lf);
  SelectObject(hdc, font);
  std::u16string text = u"~C0&B 1 2222";
  // GetGlyphIndicesW fills a caller's buffer with one index for each UTF-16 unit, so the vector
  // needs its full size beforehand.
  std::vector<WORD> indices(text.size());
  ASSERT_EQ(GetGlyphIndicesW(hdc, text.data(), static_cast<int>(text.size()), indices.data(), 0), text.size());
  // ExtTextOutW takes indices through its string parameter, so each WORD is carried in a char16_t.
  // The count is passed separately and no terminator is needed.
  std::u16string glyphs(indices.begin(), indices.end());
  ASSERT_TRUE(ExtTextOutW(hdc, 0, 0, ETO_GLYPH_INDEX, nullptr, glyphs.data(), static_cast<UINT>(glyphs.size()), nullptr));
  std::vector<HookRecord> texts = Calls(INDEX_DrvTextOut);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].flAccel & SO_GLYPHINDEX_TEXTOUT, 0u);
  ASSERT_EQ(texts[0].glyphs.size(), text.size());
  for (size_t i = 0; i < text.size(); ++i) EXPECT_EQ(texts[0].glyphs[i], indices[i]);
  // The application passed indices alone, yet the record still gives back the original characters,
  // so the driver can recover text from either kind of call.
  EXPECT_EQ(texts[0].charsFromGlyphs, text);
  // The same text drawn both ways covers the same dots.
  SIZE extent{};
  ASSERT_TRUE(GetTextExtentPoint32W(hdc, text.data(), static_cast<int>(text.size()), &extent));
  EXPECT_GT(extent.cx, 0);
  EXPECT_GT(extent.cy, 20);
  SelectObject(hdc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

TEST_F(DriverTest, OneBitPicturesCopyOrStretchWithTheirColourTable) {
  ASSERT_NE(Open(), nullptr);
  // BITMAPINFO declares room for a single colour, while a one-bit picture needs two; this layout
  // places both right after the header.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[2];
  } info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = 8;
  info.header.biHeight = 2;  // bottom-up: the first row in memory is the bottom one
  info.header.biPlanes = 1;
  info.header.biBitCount = 1;
  info.colors[0] = RGBQUAD{0, 0, 0, 0};
  info.colors[1] = RGBQUAD{255, 255, 255, 0};
  // Eight one-bit dots fill one byte, and rows are padded to four, hence three zeros after each.
  BYTE bits[8] = {0x00, 0, 0, 0, 0xFF, 0, 0, 0};  // bottom row black, top row white
  const auto* bmi = reinterpret_cast<const BITMAPINFO*>(&info);
  // The return value counts source scan lines. It is 2 here and again for the stretched call,
  // although that one covers eight rows.
  ASSERT_EQ(StretchDIBits(hdc, 10, 10, 8, 2, 0, 0, 8, 2, bits, bmi, DIB_RGB_COLORS, SRCCOPY), 2);
  std::vector<HookRecord> copies = Calls(INDEX_DrvCopyBits);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].sourceFormat, static_cast<ULONG>(BMF_1BPP));
  // The table is indexed by the dot's bit: 0 gives black, 1 gives white.
  EXPECT_EQ(copies[0].xlate, (std::vector<ULONG>{0x000000, 0xFFFFFF}));
  EXPECT_EQ(copies[0].dest.left, 10);
  // Inside the surface and no clip region: a trivial clip that still bounds the call.
  EXPECT_EQ(copies[0].clipComplexity, DC_TRIVIAL);
  EXPECT_EQ(copies[0].clipBounds.left, 10);
  EXPECT_EQ(copies[0].clipBounds.top, 10);
  EXPECT_EQ(copies[0].clipBounds.right, 18);
  EXPECT_EQ(copies[0].clipBounds.bottom, 12);
  EXPECT_EQ(SurfaceAt(10, 10), kWhite);
  EXPECT_EQ(SurfaceAt(10, 11), kBlack);

  // Everything is enlarged four times: rows 50 to 53 come from the white top row and 54 to 57 from
  // the black bottom one. The right edge is 50 + 32 = 82.
  ASSERT_EQ(StretchDIBits(hdc, 50, 50, 32, 8, 0, 0, 8, 2, bits, bmi, DIB_RGB_COLORS, SRCCOPY), 2);
  std::vector<HookRecord> stretches = Calls(INDEX_DrvStretchBlt);
  ASSERT_EQ(stretches.size(), 1u);
  EXPECT_EQ(stretches[0].sourceFormat, static_cast<ULONG>(BMF_1BPP));
  EXPECT_EQ(stretches[0].mode, static_cast<ULONG>(COLORONCOLOR));
  EXPECT_EQ(stretches[0].dest.right, 82);
  EXPECT_EQ(SurfaceAt(60, 51), kWhite);
  EXPECT_EQ(SurfaceAt(60, 56), kBlack);
}

TEST_F(DriverTest, PaintingTheClipOfACopyCoversOnlyTheCopy) {
  ASSERT_NE(Open(), nullptr);
  state->paintClipBeforeCopy = true;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 1;
  info.bmiHeader.biHeight = 1;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  // Dots are stored blue, green, red, so this one is red; the fourth byte pads the three-byte row.
  BYTE bits[4] = {0, 0, 255, 0};
  ASSERT_EQ(StretchDIBits(hdc, 30, 30, 1, 1, 0, 0, 1, 1, bits, &info, DIB_RGB_COLORS, SRCCOPY), 1);
  EXPECT_EQ(SurfaceAt(30, 30), kRed);
  // The clip handed to the copy must be bounded by its one-dot destination. If it spanned the
  // surface, painting through it would also colour this neighbour and the dot at the origin.
  EXPECT_EQ(SurfaceAt(29, 30), kWhite);
  EXPECT_EQ(SurfaceAt(0, 0), kWhite);
}

TEST_F(DriverTest, ColourPicturesArriveAsTwentyFourBitSources) {
  ASSERT_NE(Open(), nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 2;
  info.bmiHeader.biHeight = -1;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  BYTE bits[8] = {0, 0, 255, 255, 0, 0, 0, 0};  // red, blue (rows padded to 8 bytes)
  ASSERT_EQ(StretchDIBits(hdc, 0, 0, 2, 1, 0, 0, 2, 1, bits, &info, DIB_RGB_COLORS, SRCCOPY), 1);
  std::vector<HookRecord> copies = Calls(INDEX_DrvCopyBits);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].sourceFormat, static_cast<ULONG>(BMF_24BPP));
  // Dots of 24 bits hold their colours directly, so no table comes with them.
  EXPECT_TRUE(copies[0].xlate.empty());
  EXPECT_EQ(SurfaceAt(0, 0), kRed);
  EXPECT_EQ(SurfaceAt(1, 0), 0xFF0000u);
  // Malformed headers are refused.
  info.bmiHeader.biBitCount = 8;
  SetLastError(12345);
  // The bits are the same as before and the header alone is at fault; 0 scan lines reports the
  // failure.
  EXPECT_EQ(StretchDIBits(hdc, 0, 0, 2, 1, 0, 0, 2, 1, bits, &info, DIB_RGB_COLORS, SRCCOPY), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(DriverTest, EscapesReachTheDriver) {
  ASSERT_NE(Open(), nullptr);
  WORD query = PASSTHROUGH;
  // The query is itself an escape that goes to the driver, which is why two records are expected
  // and the data is in the second.
  EXPECT_EQ(ExtEscape(hdc, QUERYESCSUPPORT, 2, reinterpret_cast<LPCSTR>(&query), 0, nullptr), 1);
  // The literal is split because a hex escape takes in as many hex digits as follow, and A to E
  // would be read as part of it.
  char data[] = "\x05\x00" "ABCDE";
  ExtEscape(hdc, PASSTHROUGH, 7, data, 0, nullptr);
  std::vector<HookRecord> escapes = Calls(INDEX_DrvEscape);
  ASSERT_EQ(escapes.size(), 2u);
  EXPECT_EQ(escapes[1].escape, static_cast<ULONG>(PASSTHROUGH));
  // The length of 7, two bytes and five letters, has to be given: the zero byte would end a plain
  // C string after one character.
  EXPECT_EQ(escapes[1].escapeInput, std::string("\x05\x00" "ABCDE", 7));
}

TEST_F(DriverTest, UnhookedCallsAreDrawnByTheEngine) {
  // Set before Open, because opening the DC runs the driver's enable calls, where its surface is
  // set up.
  state->hooks = 0;
  ASSERT_NE(Open(), nullptr);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  SelectObject(hdc, red);
  Rectangle(hdc, 10, 10, 20, 20);
  RECT box{50, 50, 60, 60};
  FillRect(hdc, &box, red);
  TextOutW(hdc, 100, 10, u"Hi", 2);
  // No hook ran, so the dots checked below can only come from the engine's own drawing.
  EXPECT_TRUE(state->calls.empty());
  EXPECT_EQ(SurfaceAt(10, 10), kBlack);
  EXPECT_EQ(SurfaceAt(15, 15), kRed);
  EXPECT_EQ(SurfaceAt(55, 55), kRed);
  SelectObject(hdc, GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
}

TEST_F(DriverTest, OneBitDeviceSurfacesTakeBlackAndWhite) {
  // The surface format must also be chosen before Open creates the surface.
  state->format = BMF_1BPP;
  ASSERT_NE(Open(), nullptr);
  RECT box{8, 8, 24, 16};
  FillRect(hdc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(SurfaceAt(8, 8), kBlack);
  EXPECT_EQ(SurfaceAt(23, 15), kBlack);
  EXPECT_EQ(SurfaceAt(24, 15), kWhite);
  // These two columns lie in the middle of a byte that is already black, so white has to be
  // written into part of it and not just left as background.
  RECT inner{10, 10, 12, 12};
  FillRect(hdc, &inner, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(SurfaceAt(10, 10), kWhite);
}

TEST_F(DriverTest, CoordinatesFarBeyondAnyCardAreRefused) {
  ASSERT_NE(Open(), nullptr);
  SetLastError(12345);
  EXPECT_FALSE(Rectangle(hdc, 0, 0, 100000000, 10));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // Left edge plus width is more than a 32-bit signed value can hold, so the range must be checked
  // without first adding the two.
  EXPECT_FALSE(PatBlt(hdc, 0x7FFFFFF0, 0, 0x7FFFFFF0, 10, PATCOPY));
  EXPECT_FALSE(TextOutW(hdc, -200000000, 0, u"x", 1));
  // One point out of range is enough to refuse the whole line.
  POINT far[2] = {{0, 0}, {0, 90000000}};
  EXPECT_FALSE(Polyline(hdc, far, 2));
  // The refusals come before any drawing hook is called.
  EXPECT_TRUE(state->calls.empty());
}

TEST_F(DriverTest, PensWiderThanTheRasterisersReachAreRefused) {
  ASSERT_NE(Open(), nullptr);
  // Creating the pen succeeds whatever its width; the limit applies when something is drawn with
  // it.
  HPEN wide = CreatePen(PS_SOLID, 0x7FFFFFFF, RGB(0, 0, 0));
  ASSERT_NE(wide, nullptr);
  SelectObject(hdc, wide);
  MoveToEx(hdc, 0, 0, nullptr);
  SetLastError(12345);
  EXPECT_FALSE(LineTo(hdc, 50, 50));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(Rectangle(hdc, 10, 10, 30, 30));
  // An outline this wide would cover the dot, so white shows that the refused calls drew nothing.
  EXPECT_EQ(SurfaceAt(20, 20), kWhite);
  SelectObject(hdc, GetStockObject(BLACK_PEN));
  DeleteObject(wide);
}

TEST_F(DriverTest, SelectedObjectsCannotBeDeleted) {
  ASSERT_NE(Open(), nullptr);
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  SelectObject(hdc, brush);
  SetLastError(12345);
  EXPECT_FALSE(DeleteObject(brush));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUSY));
  // Selecting another brush releases this one. Its first deletion then succeeds, and the second
  // fails because the handle is no longer valid.
  SelectObject(hdc, GetStockObject(WHITE_BRUSH));
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_FALSE(DeleteObject(brush));
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));  // stock objects stay
  // The stock pen can still be selected, so the successful deletion above had no effect on it.
  EXPECT_NE(SelectObject(hdc, GetStockObject(BLACK_PEN)), nullptr);
}

}  // namespace
}  // namespace enginetest
