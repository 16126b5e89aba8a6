// The dialogs the document sheet opens, on their real templates, worked by the scripted user: colour
// correction, ribbon information, overlay varnish areas and head settings.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/ui/ui_fixture.h"
#include "tests/window/bitmap_files.h"
#include "ui/settings/area_preview.h"
#include "ui/settings/color_preview.h"
#include "ui/settings/picture_files.h"
#include "ui/settings/printer_records.h"
#include "win/user.h"

namespace {

// These numbers are positions in the sheet's item list and go to Push or PushExt as they stand. An
// item added ahead of them in the sheet shifts them, and the scripts would then press another
// item's button.
constexpr int kColorAdjustment = 3;
constexpr int kRibbonItem = 4;
constexpr int kFrontOverlay = 10;
constexpr int kBackOverlay = 11;
constexpr int kHeadSettings = 13;

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A test sets the printer's answers with Printer(), builds its input with Record() and hands a
// script to WorkDialog(). Checks inside the script see the dialog and the live input record;
// checks after it see what the sheet wrote to out_.
class DocumentDialogTest : public UiTest {
 protected:
  // A one-sided printer with the given ribbon code and no encoder.
  static void Printer(const std::string& ribbonCode) {
    // The closing 0x06 is the ACK of a complete answer. It is added here, so callers pass the bare
    // ribbon code.
    stubmon::Answer("\x1b!V 20\r", "0\x06");
    stubmon::Answer("\x1b!RIBBON\r", ribbonCode + "\x06");
    stubmon::Answer("\x1bV\r", "Tessel 5600 V2.1\x06");
  }

  // The caller's record the sheet edits in place, already of the ribbon the printer reports.
  card::CardDevmode Record(WORD ribbonType) {
    card::CardDevmode record = Stored();
    // Giving the record the printer's own ribbon keeps the "Ribbon changed" message away, which
    // would upset the tests that count message boxes.
    record.settings.ribbonType = ribbonType;
    // Zero makes the sheet go by the printer's ribbon. With 3 here it asks the printer nothing, as
    // the last test of this file shows.
    record.settings.manualRibbon = 0;
    return record;
  }

  // Shows the sheet, pushes one item and lets `script` work the dialog; the sheet then closes with OK.
  void WorkDialog(card::CardDevmode* in, int item, host::ScriptedWindowUser::DialogScript script, bool ext = false) {
    // The script has to be queued before the sheet is shown, because the dialog opens and ends
    // inside the Push call below.
    user_.PushDialog(std::move(script));
    // Clearing the output first means that a value found there afterwards was written by this run
    // of the sheet.
    out_ = card::CardDevmode{};
    ShowSheet(card::AsDevmode(&in->dm), card::AsDevmode(&out_.dm), [&](host::SheetSession& sheet) {
      // A failed push is reported without leaving the lambda, so the sheet is still closed by
      // Ok().
      EXPECT_TRUE(ext ? sheet.PushExt(item) : sheet.Push(item)) << item;
      sheet.Ok();
    });
  }

  std::u16string DataFilePath() {
    cardprops::DriverPaths paths;
    EXPECT_TRUE(cardprops::ReadDriverPaths(printer_, &paths));
    return paths.dataFile;
  }

  // With the file gone, restoring defaults has to use the built-in values. Call this before the
  // dialog's restore button is clicked.
  void RemoveDataFile() { std::filesystem::remove(host::Utf8(DataFilePath())); }

  // Draws a picture whose left half is black and right half white; at the default width columns 0
  // to 3 are black. The halves make a turn by 180 degrees visible. The name may contain folders
  // below the test's root.
  std::string WriteBitmap(const std::string& name, WORD bits, LONG width = 8, LONG height = 4) {
    windowtest::Picture p;
    p.width = width;
    p.height = height;
    for (LONG y = 0; y < height; ++y) {
      for (LONG x = 0; x < width; ++x) p.dots.push_back(x < width / 2 ? kBlack : kWhite);
    }
    std::string path = root_.path() + "/" + name;
    windowtest::SaveFile(path, windowtest::BitmapFileOf(p, bits, false));
    return path;
  }

  // The pixel of the preview that shows card dot (x, y).
  static COLORREF CardDot(host::DialogSession& d, int x, int y) {
    // The preview's place is worked out from the group box 1240 by the same helper the dialogs'
    // own sources declare, so the tests hold no pixel positions of their own.
    RECT p = cardprops::PreviewRectInGroup(d.Control(1240).rect);
    // The card is 1024 by 640 dots and is scaled to the preview with whole-number division. In a
    // preview 256 pixels wide, dot 100 would be read 25 pixels from the left edge, so tests should
    // pick dots well away from an edge they don't mean to measure.
    return d.Pixel(p.left + x * (p.right - p.left) / 1024, p.top + y * (p.bottom - p.top) / 640);
  }

  card::CardDevmode out_{};
};

// ---------------------------------------------------------------------------------------------
// Colour correction
// ---------------------------------------------------------------------------------------------

TEST_F(DocumentDialogTest, ColourSlidersEditTheRecordAtOnceAndRedrawThePreview) {
  // Code 2 is YMCKO, which agrees with the record on the next line.
  Printer("2");
  card::CardDevmode in = Record(card::kRibbonYMCKO);
  in.settings.colorCorrection = card::ColorCorrection{};
  cardprops::PreviewPicture picture;
  bool read = false;
  for (const std::u16string& path : cardprops::DriverFileCandidates(printer_, u"qxcc.bmp")) {
    // The short circuit keeps the first candidate that can be read; later paths are not opened and
    // cannot overwrite the picture.
    read = read || cardprops::ReadPreviewPicture(path, &picture);
  }
  ASSERT_TRUE(read) << "qxcc.bmp is installed with the driver";
  WorkDialog(&in, kColorAdjustment, [&](host::DialogSession& d) {
    EXPECT_EQ(d.TemplateId(), 119);
    EXPECT_EQ(d.Caption(), u"Color correction");
    EXPECT_EQ(d.Control(1902).minimum, -100);
    EXPECT_EQ(d.Control(1902).maximum, 100);
    EXPECT_EQ(d.Text(1911), u"0");
    EXPECT_FALSE(d.Enabled(1901));  // black is printed with the colours on one side
    EXPECT_FALSE(d.Enabled(1905));
    EXPECT_TRUE(d.Enabled(1908));
    // Each value text used here has an id nine above its slider: 1902 shows in 1911 and 1908 in
    // 1917.
    ASSERT_TRUE(d.Slide(1902, 40));   // red intensity
    ASSERT_TRUE(d.Slide(1908, -30));  // blue contrast
    EXPECT_EQ(d.Text(1911), u"40");
    EXPECT_EQ(d.Text(1917), u"-30");
    EXPECT_EQ(in.settings.colorCorrection.redIntensity, 40);  // in the record before the dialog closes
    EXPECT_EQ(in.settings.colorCorrection.blueContrast, -30);

    // The adjustment works in place, so it gets a copy of the pixels. It is given the record the
    // sliders have just changed, which ties the drawn preview to the record's present values.
    std::vector<BYTE> expected = picture.pixels;
    cardprops::AdjustPreviewPixels(expected.data(), expected.size() / 3, in.settings.colorCorrection,
                                   card::kRibbonYMCKO);
    for (int y : {0, 37, 99}) {
      for (int x : {0, 50, 99}) {
        // A positive biHeight means the rows are stored bottom-up, so the top row on screen is row
        // 99 of the data.
        int row = picture.header.biHeight > 0 ? 99 - y : y;
        // A row of 100 pixels at 3 bytes is 300 bytes, already a multiple of four, so there is no
        // padding to skip. In a bottom-up picture, x = 50 and y = 37 give row 62 and offset 62 *
        // 300 + 150 = 18750.
        const BYTE* bgr = &expected[static_cast<std::size_t>(row * 300 + x * 3)];
        // The picture is drawn from (8, 8) of the dialog, and its bytes are in blue, green, red
        // order, hence the reversed indexes.
        EXPECT_EQ(d.Pixel(8 + x, 8 + y), RGB(bgr[2], bgr[1], bgr[0])) << x << "," << y;
      }
    }
    EXPECT_TRUE(d.Click(1605));
  });
  EXPECT_EQ(out_.settings.colorCorrection.redIntensity, 40);
  ASSERT_EQ(user_.Dialogs().size(), 1u);
}

TEST_F(DocumentDialogTest, MonochromeRibbonPreviewsInGreyAndRestoresZerosWithoutDataFile) {
  Printer("7");  // black resin
  card::CardDevmode in = Record(card::kRibbonKResin);
  in.settings.colorCorrection.blackIntensity = 20;
  // The dialog disables the red intensity slider for this ribbon, yet restoring must also clear a
  // colour value that has no effect here.
  in.settings.colorCorrection.redContrast = 55;
  RemoveDataFile();
  WorkDialog(&in, kColorAdjustment, [&](host::DialogSession& d) {
    EXPECT_TRUE(d.Enabled(1901));
    EXPECT_FALSE(d.Enabled(1902));
    EXPECT_EQ(d.Text(1910), u"20");
    for (int x : {3, 60, 97}) {
      COLORREF c = d.Pixel(8 + x, 8 + 20);
      // Equal red, green and blue is what makes a pixel grey, so the check holds whatever the
      // brightness of the picture at that spot.
      EXPECT_EQ(GetRValue(c), GetGValue(c));
      EXPECT_EQ(GetGValue(c), GetBValue(c));
    }
    EXPECT_TRUE(d.Click(1604));
    EXPECT_EQ(d.Text(1910), u"0");
    EXPECT_EQ(d.Position(1906), 0);
    // Closing with the close box instead of button 1605 shows that the restored zeros stay in the
    // record without a confirmation.
    EXPECT_TRUE(d.CloseBox());
  });
  EXPECT_EQ(in.settings.colorCorrection.blackIntensity, 0);
  EXPECT_EQ(in.settings.colorCorrection.redContrast, 0);
}

TEST_F(DocumentDialogTest, MissingPreviewPictureLeavesTheAreaEmpty) {
  Printer("2");
  for (const std::u16string& path : cardprops::DriverFileCandidates(printer_, u"qxcc.bmp")) {
    std::string file = host::Utf8(path);
    // All candidates are cut, or the dialog could fall back on another copy. The pixels alone need
    // 30000 bytes, so 1000 cannot hold the picture. The existence test is needed because
    // resize_file throws for a path that isn't there.
    if (std::filesystem::exists(file)) std::filesystem::resize_file(file, 1000);  // short: nothing drawn
  }
  card::CardDevmode in = Record(card::kRibbonYMCKO);
  WorkDialog(&in, kColorAdjustment, [&](host::DialogSession& d) {
    EXPECT_EQ(d.Pixel(8 + 50, 8 + 50), 0x00F0F0F0u);
    // The sliders must go on editing the record even though there is no picture to redraw.
    EXPECT_TRUE(d.Slide(1904, 10));
    EXPECT_EQ(in.settings.colorCorrection.blueIntensity, 10);
  });
}

// ---------------------------------------------------------------------------------------------
// Ribbon information
// ---------------------------------------------------------------------------------------------

TEST_F(DocumentDialogTest, RibbonInformationTellsNameAndRemainingCount) {
  // These answers carry their own ACK, unlike the argument of Printer(), so that a case can leave
  // it out. A bad ribbon answer makes both fields Unknown, even beside a good count; a bad count
  // leaves the ribbon name standing.
  struct Case {
    std::string ribbon;     // answer to the ribbon question, "" for none
    std::string remaining;  // answer to the remaining-ribbon question
    std::u16string type, count;
  } cases[] = {
      {"2\x06", "187\x06", u"YMCKO", u"187"},
      {"1\x06", "187\x06", u"Monochrome", u"Unknown"},  // code 1 has no count
      {"77\x06", "42\x06", u"None", u"42"},              // a code the names file lacks
      {"2\x06", "187", u"YMCKO", u"Unknown"},            // count without ACK
      {"2", "187\x06", u"Unknown", u"Unknown"},          // ribbon answer without ACK
      {"", "187\x06", u"Unknown", u"Unknown"},           // no answer
  };
  for (const Case& c : cases) {
    // The previous case replaced the ribbon answer. It is put back so that the sheet itself opens
    // on a YMCKO printer.
    Printer("2");
    card::CardDevmode in = Record(card::kRibbonYMCKO);
    // The views are copied out of the dialog because they are checked after the sheet has closed.
    host::ControlView type, count;
    std::u16string caption;
    user_.PushDialog([&](host::DialogSession& d) {
      caption = d.Caption();
      type = d.Control(1990);
      count = d.Control(1991);
      d.Click(1605);
    });
    ShowSheet(card::AsDevmode(&in.dm), card::AsDevmode(&out_.dm), [&](host::SheetSession& sheet) {
      // The printer answers the dialog's own questions differently from the sheet's.
      stubmon::Answer("\x1b!RIBBON\r", c.ribbon);
      stubmon::Answer("\x1b!RIBLEN\r", c.remaining);
      // The ribbon item's information button is its extension button, so it takes PushExt and not
      // Push.
      EXPECT_TRUE(sheet.PushExt(kRibbonItem));
      sheet.Ok();
    });
    EXPECT_EQ(caption, u"Ribbon Information");
    EXPECT_EQ(type.text, c.type) << c.ribbon;
    EXPECT_EQ(count.text, c.count) << c.ribbon << " / " << c.remaining;
    EXPECT_TRUE(type.readOnly);
  }
}

// ---------------------------------------------------------------------------------------------
// Overlay varnish areas
// ---------------------------------------------------------------------------------------------

TEST_F(DocumentDialogTest, TypedCoordinatesAreCheckedWhenTheBoxIsLeft) {
  Printer("2");
  card::CardDevmode in = Record(card::kRibbonYMCKO);
  // The dialog edits the caller's record in place, so this reference shows each change as soon as
  // it is made.
  card::OverlayArea& area = in.settings.frontOverlay;
  area.type = card::kOverlaySelectedArea;
  area.left = 100;
  area.top = 50;
  area.right = 200;
  area.bottom = 300;
  WorkDialog(&in, kFrontOverlay, [&](host::DialogSession& d) {
    EXPECT_EQ(d.TemplateId(), 108);
    EXPECT_EQ(d.Caption(), u"Front Overlay Varnish");
    EXPECT_EQ(d.Entries(1231).size(), 8u);
    EXPECT_EQ(d.Entries(1231)[4], u"Bitmap - based overlay varnish");
    EXPECT_EQ(d.Selection(1231), 2);
    EXPECT_TRUE(d.Enabled(1245));
    EXPECT_FALSE(d.Enabled(1254));  // the bitmap group is for bitmaps only
    EXPECT_EQ(d.Control(1251).maximum, 640);
    EXPECT_EQ(d.Control(1250).maximum, 1023);

    // A left edge of 250 would lie beyond the right edge at 200. Leaving the box refuses it and
    // puts 100 back in both the text and the record.
    ASSERT_TRUE(d.Replace(1245, u"250"));
    ASSERT_TRUE(d.Leave());
    EXPECT_EQ(d.Text(1245), u"100");
    EXPECT_EQ(area.left, 100u);
    ASSERT_EQ(user_.Boxes().size(), 1u);
    EXPECT_EQ(user_.Boxes()[0].box.text, u"Invalid coordinates.");
    EXPECT_EQ(user_.Boxes()[0].box.type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));

    // The right edge may be typed as 1024, one more than the up-down can reach; the record keeps
    // the typed value.
    ASSERT_TRUE(d.Replace(1247, u"1024"));
    ASSERT_TRUE(d.Leave());
    EXPECT_EQ(area.right, 1024u);
    EXPECT_EQ(d.Position(1252), 1023);  // the up-down stops at its range

    // The bottom edge does not get the same allowance: 640, the card's full height, is refused and
    // 300 comes back with a second message.
    ASSERT_TRUE(d.Replace(1248, u"640"));
    ASSERT_TRUE(d.Leave());
    EXPECT_EQ(area.bottom, 300u);
    EXPECT_EQ(d.Text(1248), u"300");
    EXPECT_EQ(user_.Boxes().size(), 2u);

    // Stepping writes to the record at once, without the box being left: 50 + 3 = 53.
    ASSERT_TRUE(d.Step(1251, 3));  // top up three
    EXPECT_EQ(area.top, 53u);
    EXPECT_EQ(d.Text(1246), u"53");
    // The preview shows the rectangle black on a white card.
    EXPECT_EQ(CardDot(d, 150, 150), kBlack);
    // The rectangle now runs from 100 to 1024 across and from 53 to 300 down, so dot 150 lies
    // inside it and dot 50 is left of its edge.
    EXPECT_EQ(CardDot(d, 50, 150), kWhite);
    EXPECT_TRUE(d.Click(1605));
  });
  ASSERT_EQ(user_.Dialogs().size(), 1u);
  EXPECT_EQ(user_.Dialogs()[0].result, 1);
  EXPECT_EQ(out_.settings.frontOverlay.right, 1024u);
}

TEST_F(DocumentDialogTest, LookingWithoutChangingEndsWithZero) {
  Printer("2");
  card::CardDevmode in = Record(card::kRibbonYMCKO);
  in.settings.frontOverlay.type = card::kOverlaySelectedBlank;
  in.settings.frontOverlay.left = 10;
  in.settings.frontOverlay.right = 20;
  in.settings.frontOverlay.bottom = 30;
  WorkDialog(&in, kFrontOverlay, [&](host::DialogSession& d) {
    // Moving between the boxes and away gives the coordinate check its chance to run on untouched
    // values. That must neither raise a message nor count as a change, which the result 0
    // confirms.
    EXPECT_TRUE(d.Focus(1245));
    EXPECT_TRUE(d.Focus(1248));
    EXPECT_TRUE(d.Leave());
    EXPECT_TRUE(d.CloseBox());
  });
  ASSERT_EQ(user_.Dialogs().size(), 1u);
  EXPECT_EQ(user_.Dialogs()[0].result, 0);
  EXPECT_TRUE(user_.Boxes().empty());
}

TEST_F(DocumentDialogTest, BitmapTypeNeedsAOneBitBitmap) {
  Printer("2");
  card::CardDevmode in = Record(card::kRibbonYMCKO);
  in.settings.frontOverlay.type = card::kOverlayFull;
  std::string colour = WriteBitmap("colour.bmp", 24);
  std::string mono = WriteBitmap("mono.bmp", 1);
  WorkDialog(&in, kFrontOverlay, [&](host::DialogSession& d) {
    // Cancelling the choice falls back to full varnish.
    user_.PushFileCancel();
    // Choosing entry 4 opens the file dialog at once, so its answer has to be queued before the
    // pick.
    ASSERT_TRUE(d.Pick(1231, 4));
    EXPECT_EQ(d.Selection(1231), 0);
    EXPECT_EQ(in.settings.frontOverlay.type, card::kOverlayFull);

    // A 24-bit bitmap is refused and the file dialog comes again; then a one-bit one is taken.
    user_.PushFile(host::Utf16(colour));
    // Both answers are used up by the single pick below, since a refusal reopens the file dialog
    // within the same call.
    user_.PushFile(host::Utf16(mono));
    ASSERT_TRUE(d.Pick(1231, 4));
    EXPECT_EQ(d.Selection(1231), 4);
    EXPECT_EQ(in.settings.frontOverlay.type, card::kOverlayBitmap);
    EXPECT_EQ(std::u16string(in.settings.frontOverlay.bitmapPath), host::Utf16(mono));
    EXPECT_EQ(d.Text(1255), host::Utf16(mono));
    // The two groups swap: choosing a bitmap enables its browse button and disables the coordinate
    // boxes.
    EXPECT_TRUE(d.Enabled(1254));
    EXPECT_FALSE(d.Enabled(1245));
    // Left half of the bitmap black, right half white, stretched over the card.
    EXPECT_EQ(CardDot(d, 100, 320), kBlack);
    // The bitmap is 8 pixels wide, so one column covers 128 card dots: dot 100 falls in column 0,
    // which is black, and dot 900 in column 7, which is white.
    EXPECT_EQ(CardDot(d, 900, 320), kWhite);

    ASSERT_TRUE(d.Click(1256));  // rotated: the halves swap
    EXPECT_EQ(CardDot(d, 100, 320), kWhite);
    EXPECT_EQ(CardDot(d, 900, 320), kBlack);
    EXPECT_TRUE(d.Click(1605));
  });
  // One message for three file dialogs: the cancelled choice is no error and stays silent.
  ASSERT_EQ(user_.Boxes().size(), 1u);
  EXPECT_EQ(user_.Boxes()[0].box.text, u"The Bitmap must be a monochrome(1 bpp).");
  std::vector<host::FileDialogShown> files = user_.FileDialogs();
  ASSERT_EQ(files.size(), 3u);
  ASSERT_EQ(files[0].filters.size(), 1u);
  EXPECT_EQ(files[0].filters[0].first, u"Bitmap FIles(*.bmp)");
  EXPECT_EQ(files[0].filters[0].second, u"*.bmp");
  EXPECT_EQ(files[0].defaultExtension, u"bmp");
  // The file dialog accepts longer paths than the record can hold, which is why the dialog has to
  // check the length itself; the next test does that.
  EXPECT_EQ(files[0].maxChars, 260u);
  EXPECT_EQ(out_.settings.frontOverlay.rotate180, 1);
}

TEST_F(DocumentDialogTest, RefusedBitmapsKeepTheStoredPath) {
  Printer("2");
  card::CardDevmode in = Record(card::kRibbonYMCKO);
  std::string mono = WriteBitmap("kept.bmp", 1);
  in.settings.frontOverlay.type = card::kOverlayBitmap;
  std::u16string kept = host::Utf16(mono);
  std::copy(kept.begin(), kept.end(), in.settings.frontOverlay.bitmapPath);
  // A path the record cannot hold: 256 characters or more.
  std::string deep = root_.path() + "/";
  while (deep.size() < 240) deep += "nested-folder/";
  std::filesystem::create_directories(deep);
  // The folder part is cut back to a name below the root because WriteBitmap adds the root again.
  // The run of x fills the path to 258 characters: a folder part of 245 gets 9 of them plus the 4
  // of the extension.
  std::string longPath = WriteBitmap(deep.substr(root_.path().size() + 1) + std::string(258 - deep.size() - 4, 'x') + ".bmp", 1);
  ASSERT_GT(longPath.size(), 255u);
  // Below 260 the path still passes the file dialog's own limit, so it is the record's limit that
  // refuses it.
  ASSERT_LT(longPath.size(), 260u);
  std::string colour = WriteBitmap("colour.bmp", 24);
  WorkDialog(&in, kFrontOverlay, [&](host::DialogSession& d) {
    EXPECT_EQ(d.Text(1255), kept);
    user_.PushFile(host::Utf16(longPath));
    user_.PushFile(host::Utf16(colour));
    user_.PushFileCancel();
    // One click uses all three answers: the long path and the colour bitmap each bring a message
    // and another file dialog, and the cancel ends the round.
    ASSERT_TRUE(d.Click(1254));
    EXPECT_EQ(d.Selection(1231), 4);  // a bitmap is still in the record
    EXPECT_TRUE(d.Click(1605));
  });
  EXPECT_EQ(std::u16string(out_.settings.frontOverlay.bitmapPath), kept);
  ASSERT_EQ(user_.Boxes().size(), 2u);
  EXPECT_NE(user_.Boxes()[0].box.text.find(u"too long"), std::u16string::npos);
  EXPECT_EQ(user_.Boxes()[1].box.text, u"The Bitmap must be a monochrome(1 bpp).");
}

TEST_F(DocumentDialogTest, SmartCardAreaTurnsWithTheCard) {
  Printer("2");
  card::CardDevmode in = Record(card::kRibbonYMCKO);
  in.settings.frontOverlay.type = card::kOverlaySmartCardIso;
  in.settings.frontOverlay.rotate180 = 1;
  WorkDialog(&in, kFrontOverlay, [&](host::DialogSession& d) {
    EXPECT_TRUE(d.Checked(1256));
    // The smart card area stays white while the varnish around it is black. A half turn maps (842,
    // 363) to about (1024 - 842, 640 - 363) = (182, 277), which is why the two dots change places
    // after the click.
    EXPECT_EQ(CardDot(d, 842, 363), kWhite);  // 745..939 across, 284..443 down
    EXPECT_EQ(CardDot(d, 182, 276), kBlack);  // where it lies unturned
    // Dot 730 lies just left of the turned area, which starts at 745, so it pins down that edge.
    EXPECT_EQ(CardDot(d, 730, 363), kBlack);
    ASSERT_TRUE(d.Click(1256));
    EXPECT_EQ(CardDot(d, 182, 276), kWhite);
    EXPECT_EQ(CardDot(d, 842, 363), kBlack);
  });
  EXPECT_EQ(in.settings.frontOverlay.rotate180, 0);
}

TEST_F(DocumentDialogTest, BackOverlayEditsTheBackRecord) {
  // The back varnish item needs a printer and a record that print both sides, otherwise the push
  // would have no enabled button to press.
  TwoSidedYmckoPrinter();
  card::CardDevmode in = Record(card::kRibbonYMCKO);
  in.settings.printBothSides = 1;
  in.settings.panelPlan = 2;  // front YMC, back KO: only the back has varnish
  in.settings.frontOverlay.type = card::kOverlayFull;
  in.settings.backOverlay.type = card::kOverlayFull;
  WorkDialog(&in, kBackOverlay, [&](host::DialogSession& d) {
    // The back dialog has a template of its own, but its type list and preview use the same
    // control ids as the front one.
    EXPECT_EQ(d.TemplateId(), 117);
    EXPECT_EQ(d.Caption(), u"Back Overlay Varnish");
    ASSERT_TRUE(d.Pick(1231, u"Magnetic Stripe"));
    EXPECT_EQ(CardDot(d, 500, 100), kWhite);
    EXPECT_EQ(CardDot(d, 500, 400), kBlack);
    d.Click(1605);
  });
  EXPECT_EQ(out_.settings.backOverlay.type, card::kOverlayMagneticStripe);
  // The front record started with the same type as the back one, so a dialog that wrote to the
  // wrong side would show here.
  EXPECT_EQ(out_.settings.frontOverlay.type, card::kOverlayFull);
}

// ---------------------------------------------------------------------------------------------
// Head settings
// ---------------------------------------------------------------------------------------------

TEST_F(DocumentDialogTest, HeadSlidersForYmcMoveOnlyTheColours) {
  Printer("6");
  card::CardDevmode in = Record(card::kRibbonYMC);
  WorkDialog(&in, kHeadSettings, [&](host::DialogSession& d) {
    EXPECT_EQ(d.TemplateId(), 107);
    for (int id = 1800; id <= 1810; ++id) {
      // The slider ids follow the order of the head fields: 1803 to 1805 are the yellow, magenta
      // and cyan intensities and 1807 to 1809 their contrasts. The ids between and around them
      // belong to overlay, resin, hologram and dye black, which a YMC ribbon lacks.
      bool colour = (id >= 1803 && id <= 1805) || (id >= 1807 && id <= 1809);
      EXPECT_EQ(d.Enabled(id), colour) << id;
      EXPECT_EQ(d.Control(id).maximum, 10);
    }
    // A disabled slider refuses to move.
    EXPECT_FALSE(d.Slide(1800, 9));
    ASSERT_TRUE(d.Slide(1803, 9));
    // In this dialog the value text is eleven ids above its slider, not nine as in the colour
    // dialog.
    EXPECT_EQ(d.Text(1814), u"9");
    EXPECT_EQ(in.settings.head.yellowIntensity, 9);  // offset 1726 of the private part, already
    EXPECT_TRUE(d.Click(1605));
  });
  EXPECT_EQ(out_.settings.head.yellowIntensity, 9);
}

TEST_F(DocumentDialogTest, ScratchOffMovesNoHeadSliderAndDefaultsComeBuiltIn) {
  Printer("1");
  card::CardDevmode in = Record(card::kRibbonMono);
  in.settings.monoRibbonKind = card::kMonoScratchOff;
  // No built-in default is 1, so a field that the restore skipped would stand out in the
  // comparison below.
  in.settings.head = card::HeadSettings{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  RemoveDataFile();
  WorkDialog(&in, kHeadSettings, [&](host::DialogSession& d) {
    for (int id = 1800; id <= 1810; ++id) EXPECT_FALSE(d.Enabled(id)) << id;
    // Restoring works although no slider can be moved, and it fills in all eleven fields.
    EXPECT_TRUE(d.Click(1604));
    EXPECT_EQ(d.Text(1813), u"5");
    EXPECT_EQ(d.Position(1805), 7);
    EXPECT_TRUE(d.Click(1605));
  });
  const card::HeadSettings& h = out_.settings.head;
  // The fields are gathered in slider order so that a single comparison covers them: index 5, cyan
  // intensity, is what slider 1805 showed as 7.
  std::array<WORD, 11> values{h.overlayContrast,  h.resinContrast,     h.hologramContrast, h.yellowIntensity,
                              h.magentaIntensity, h.cyanIntensity,     h.dyeBlackIntensity, h.yellowContrast,
                              h.magentaContrast,  h.cyanContrast,      h.dyeBlackContrast};
  EXPECT_EQ(values, (std::array<WORD, 11>{3, 3, 5, 4, 7, 7, 5, 5, 5, 5, 5}));
}

TEST_F(DocumentDialogTest, RestoreDefaultsTakesTheDataFileOnlyWhenItIsWhole) {
  // The data file with head values of its own, whole and cut short.
  std::string path = host::Utf8(DataFilePath());
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  in.close();
  // The data file is a plain image of the private settings, which is what allows it to be copied
  // straight into the structure below.
  ASSERT_EQ(bytes.size(), sizeof(card::CardSettings));
  card::CardSettings fromFile{};
  std::memcpy(&fromFile, bytes.data(), sizeof fromFile);
  // Eleven different values, so that two fields read in the wrong order could not pass as each
  // other.
  fromFile.head = card::HeadSettings{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 10};
  fromFile.colorCorrection.greenContrast = -40;
  std::string whole(reinterpret_cast<const char*>(&fromFile), sizeof fromFile);
  struct Case {
    std::string file;
    WORD overlayContrast, dyeBlackContrast;
    SHORT greenContrast;
  } cases[] = {{whole, 9, 10, -40}, {whole.substr(0, 2000), 3, 5, 0}};
  const card::CardDevmode stored = Record(card::kRibbonYMCKO);
  for (const Case& c : cases) {
    // The temporary stream is closed at the end of this statement, so the contents are on disk
    // before the sheet opens.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.file;
    Printer("2");
    card::CardDevmode record = stored;
    // The ones here and the 77 below match neither the file's values nor the built-in ones, so a
    // restore that did nothing would fail both cases.
    record.settings.head = card::HeadSettings{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    record.settings.colorCorrection.greenContrast = 77;
    // Dialog scripts are used in the order they were queued: the first serves the head settings,
    // the second the colour correction.
    user_.PushDialog([](host::DialogSession& d) { d.Click(1604); });
    user_.PushDialog([](host::DialogSession& d) { d.Click(1604); });
    ShowSheet(card::AsDevmode(&record.dm), card::AsDevmode(&out_.dm), [&](host::SheetSession& sheet) {
      EXPECT_TRUE(sheet.Push(kHeadSettings));
      EXPECT_TRUE(sheet.Push(kColorAdjustment));
      sheet.Ok();
    });
    EXPECT_EQ(out_.settings.head.overlayContrast, c.overlayContrast) << c.file.size();
    EXPECT_EQ(out_.settings.head.dyeBlackContrast, c.dyeBlackContrast) << c.file.size();
    EXPECT_EQ(out_.settings.colorCorrection.greenContrast, c.greenContrast) << c.file.size();
  }
}

TEST_F(DocumentDialogTest, UndoTakesADialogsChangeBack) {
  Printer("2");
  card::CardDevmode in = Record(card::kRibbonYMCKO);
  in.settings.head.overlayContrast = 2;
  // The script ends without closing the dialog; the push still returns, with the change already in
  // the record.
  user_.PushDialog([](host::DialogSession& d) { d.Slide(1800, 8); });
  ShowSheet(card::AsDevmode(&in.dm), card::AsDevmode(&out_.dm), [&](host::SheetSession& sheet) {
    ASSERT_TRUE(sheet.Push(kHeadSettings));
    EXPECT_EQ(in.settings.head.overlayContrast, 8);
    // Undo belongs to the sheet, yet it must also take back what a dialog wrote straight into the
    // record.
    ASSERT_TRUE(sheet.Undo());
    sheet.Ok();
  });
  EXPECT_EQ(out_.settings.head.overlayContrast, 2);
}

// ---------------------------------------------------------------------------------------------
// The sheet on a stored record with a ribbon chosen by hand
// ---------------------------------------------------------------------------------------------

TEST_F(DocumentDialogTest, ManualRibbonOnTheStoredRecordAsksThePrinterNothing) {
  Printer("5");  // the printer says YMCKOK
  card::CardDevmode stored = Stored();
  stored.settings.manualRibbon = 3;  // YMCKO, chosen by hand
  stored.settings.ribbonType = card::kRibbonYMCKO;
  stored.settings.printBothSides = 1;
  SetStored(stored);
  stubmon::Reset();
  // The answers are set up again after the reset, so a question would get YMCKOK as its reply. The
  // plans of YMCKO and the empty request list then show that the manual choice was enough.
  Printer("5");
  std::vector<std::string> plans;
  // Without an input record the sheet works on the stored one, which is why it was written with
  // SetStored() first.
  ShowSheet(nullptr, card::AsDevmode(&out_.dm), [&](host::SheetSession& sheet) {
    for (const auto& option : sheet.Item(6).options) plans.push_back(host::Utf8(option.text));
    EXPECT_TRUE(sheet.Select(6, u"Front YMCKO, Back YMCKO"));
    EXPECT_TRUE(sheet.Apply());
    sheet.Ok();
  });
  EXPECT_EQ(plans, (std::vector<std::string>{"Front YMCO, Back K", "Front YMCKO, Back YMCKO", "Front YMC, Back KO"}));
  EXPECT_EQ(out_.settings.ribbonType, card::kRibbonYMCKO);
  // The plan is stored as its position in the list: the chosen text is the second entry, so 1.
  EXPECT_EQ(out_.settings.panelPlan, 1);
  EXPECT_EQ(out_.settings.printBothSides, 1);
  EXPECT_TRUE(stubmon::Requests().empty());
  EXPECT_TRUE(user_.Boxes().empty());
}

}  // namespace
