// The hologram overlay varnish: its dialogs on their real templates, and the test cards it prints as
// special jobs, byte for byte and on the virtual printer.
#include <filesystem>
#include <fstream>

#include "tests/ui/ui_fixture.h"
#include "tests/window/bitmap_files.h"
#include "ui/settings/area_preview.h"
#include "ui/settings/hologram_test_job.h"
#include "win/user.h"

namespace {

// Checks the varnish test cards at three levels: the job strings built from settings alone, the
// dialogs that start those jobs, and the cards the virtual printer makes from them. The plain
// tests pass settings and, for the bitmap type, an image, and compare the returned strings, one
// per job. The dialog tests queue printer answers and scripts, show the sheet on a record, then
// read message boxes, document names, port bytes and the returned record. Jobs go to the printer
// that record names.
constexpr int kHologramItem = 12;

// Counts occurrences that do not overlap: each search goes on after the last match, so aa is found
// once in aaa. The part must not be empty, or the search would find the same place forever.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// Zeroes the record first, so area and rotation are 0 until a test sets them. Contrast 5 is what
// puts +CH 5 at the head of the expected jobs.
card::CardSettings Hologram(WORD type, WORD copies = 1, WORD bothSides = 0) {
  card::CardSettings s{};
  s.hologramOverlay.type = type;
  s.hologramCopies = copies;
  s.printBothSides = bothSides;
  s.head.hologramContrast = 5;
  return s;
}

TEST(HologramJobs, FullVarnishIsOneCardPerJobAndAtLeastOne) {
  // Zero copies still give one card. With two copies and both sides, the second job is complete in
  // itself: contrast, one side, MF, the other side, MO.
  std::vector<std::string> jobs = cardprops::HologramTestJobs(Hologram(card::kHologramFull, 0), nullptr);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0], "\x1b+CH 5\r\x1bIH 30\r\x1bMO\r");
  jobs = cardprops::HologramTestJobs(Hologram(card::kHologramFull, 2, 1), nullptr);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[1], "\x1b+CH 5\r\x1bIH 30\r\x1bMF\r\x1bIH 30\r\x1bMO\r");
}

TEST(HologramJobs, AreasAreGivenAsPositionAndSizeAndTurnWithTheCard) {
  card::CardSettings s = Hologram(card::kHologramSelectedArea);
  s.hologramOverlay.left = 100;
  s.hologramOverlay.top = 50;
  s.hologramOverlay.right = 300;
  s.hologramOverlay.bottom = 150;
  std::vector<std::string> jobs = cardprops::HologramTestJobs(s, nullptr);
  ASSERT_EQ(jobs.size(), 1u);
  // The right and bottom edges become sizes: 300 - 100 = 200 and 150 - 50 = 100. The line for the
  // whole card comes first, so that the area's own value is set on top of it. F has a literal of
  // its own because it is a hex digit.
  EXPECT_EQ(jobs[0], "\x1b+CH 5\r\x1b" "F\r\x1bL 0 0 1023 639 0\r\x1bL 100 50 200 100 1\r\x1bIH 31\r\x1bMO\r");
  s.hologramOverlay.rotate180 = 1;
  // Turned by 180 degrees, the far corner becomes the origin: 1023 - 300 = 723 and 639 - 150 =
  // 489, with the size unchanged.
  EXPECT_NE(cardprops::HologramTestJobs(s, nullptr)[0].find("\x1bL 723 489 200 100 1\r"), std::string::npos);

  s.hologramOverlay.type = card::kHologramSelectedBlank;
  s.hologramOverlay.rotate180 = 0;
  s.printBothSides = 1;
  // The blank type swaps the two values: 1 for the card, 0 for the area. With both sides the same
  // block comes before and after MF, while the contrast is given once.
  const std::string side = "\x1b" "F\r\x1bL 0 0 1023 639 1\r\x1bL 100 50 200 100 0\r\x1bIH 31\r";
  EXPECT_EQ(cardprops::HologramTestJobs(s, nullptr)[0], "\x1b+CH 5\r" + side + "\x1bMF\r" + side + "\x1bMO\r");
  s.hologramOverlay.type = 7;  // no such type: nothing printed
  EXPECT_TRUE(cardprops::HologramTestJobs(s, nullptr).empty());
}

TEST(HologramJobs, BitmapIsSentOnceForAllCards) {
  // Rows whose dots spell 0x5B down every column: every coded byte of the image is 0x5B, doubled.
  cardprops::HologramImage image(cardprops::kHologramRowBytes * 640, 0);
  // 0x5B is 01011011 with the top bit taken for the first row, so rows 1, 3, 4, 6 and 7 of each
  // eight (counted from 0) are white. A column of 640 dots then gives 80 equal bytes, and 1024
  // columns give the 81920 below.
  for (int row = 0; row < 640; ++row) {
    if ((0x5B >> (7 - row % 8)) & 1) {
      std::fill_n(image.begin() + row * static_cast<long>(cardprops::kHologramRowBytes), cardprops::kHologramRowBytes,
                  BYTE{0xFF});
    }
  }
  std::vector<std::string> jobs = cardprops::HologramTestJobs(Hologram(card::kHologramBitmap, 3, 1), &image);
  ASSERT_EQ(jobs.size(), 1u);
  const std::string& job = jobs[0];
  const std::string header = "\x1b" "F\r\x1bG 0 0 12 640 1024 0\r\x1bZ";
  EXPECT_EQ(job.rfind("\x1b+CH 5\r\x1bMASTER\r" + header, 0), 0u);
  EXPECT_EQ(Count(job, header), 2u);  // front and back of the first card
  const std::string rest = "\x1bIH 31\r\x1bMF\r\x1bIH 31\r\x1bMO\r";
  // The two later cards carry only their print commands, so the job hardly grows with the number
  // of copies.
  EXPECT_EQ(job.substr(job.size() - 2 * rest.size()), rest + rest);
  // 81920 bytes of 0x5B: runs of 127 (0xFF) whose value is doubled, and the last run of 5.
  const std::string run = "\xFF\x5B\x5B";
  // 81920 / 127 is 645 with 5 left over, so two sides hold 1290 full runs. The marker is 0x80 plus
  // the length: 0xFF for 127, 0x85 for 5.
  EXPECT_EQ(Count(job, run), 2u * (81920 / 127));
  EXPECT_NE(job.find("\x85\x5B\x5B\r\x1bIH 31\r"), std::string::npos);
  EXPECT_TRUE(cardprops::HologramTestJobs(Hologram(card::kHologramBitmap), nullptr).empty());
}

TEST(HologramJobs, RotationReadsTheColumnsTheOtherWay) {
  // One white dot at the top left: without rotation it is the first dot of the last line; turned, the
  // last dot of the first line.
  cardprops::HologramImage image(cardprops::kHologramRowBytes * 640, 0);
  image[0] = 0x80;
  card::CardSettings s = Hologram(card::kHologramBitmap);
  const std::string header = "\x1b" "F\r\x1bG 0 0 12 640 1024 0\r\x1bZ";
  std::string plain = cardprops::HologramTestJobs(s, &image)[0];
  std::string data = plain.substr(plain.find(header) + header.size());
  // 1023 lines of zeros then 0x80 and 79 zeros: runs of zeros, the literal 0x80, then zeros again.
  EXPECT_NE(data.find("\x01\x80"), std::string::npos);
  s.hologramOverlay.rotate180 = 1;
  std::string turned = cardprops::HologramTestJobs(s, &image)[0];
  std::string turnedData = turned.substr(turned.find(header) + header.size());
  // 0xCF is 0x80 + 79. The dot now ends the first 80-byte line, so the next byte is the literal
  // 0x01, sent after its count of 1.
  EXPECT_EQ(turnedData.rfind("\xCF", 0), 0u);  // 79 zero bytes first
  EXPECT_NE(turnedData.find("\x01\x01"), std::string::npos);
  EXPECT_NE(plain, turned);
}

class HologramDialogTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(host::StartSpooler());
  }

  // A hologram ribbon in the printer.
  static void HologramPrinter() {
    stubmon::Answer("\x1b!V 20\r", "0\x06");
    stubmon::Answer("\x1b!RIBBON\r", "19\x06");
    stubmon::Answer("\x1bV\r", "Tessel 5600 V2.1\x06");
  }

  card::CardDevmode Record() {
    card::CardDevmode record = Stored();
    record.settings.ribbonType = card::kRibbonHologram;
    record.settings.manualRibbon = 0;
    std::u16string device = kPrinter16;
    std::fill(std::begin(record.dm.dmDeviceName), std::end(record.dm.dmDeviceName), WCHAR{0});
    std::copy(device.begin(), device.end(), record.dm.dmDeviceName);
    return record;
  }

  // Shows the sheet on in, runs the script in the hologram dialog and closes with OK, which fills
  // out_. The dialog writes to in while it is open, so a script can check a value right after
  // typing it, and the caller's record must live until the sheet has closed.
  void Work(card::CardDevmode* in, host::ScriptedWindowUser::DialogScript script) {
    user_.PushDialog(std::move(script));
    out_ = card::CardDevmode{};
    ShowSheet(card::AsDevmode(&in->dm), card::AsDevmode(&out_.dm), [&](host::SheetSession& sheet) {
      EXPECT_TRUE(sheet.Push(kHologramItem));
      sheet.Ok();
    });
  }

  // The job reaches the port file through the queue, so the queue must be empty before the file is
  // read. With no file the result is empty, which the tests of refused jobs rely on.
  std::string PortOutput() {
    EXPECT_TRUE(host::WaitForQueueEmpty(kPrinter, 10000));
    std::ifstream file(root_.path() + "/card-test.out", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  card::CardDevmode out_{};
};

TEST_F(HologramDialogTest, EnableOpensTheAreaAndCopiesKeepTheirLowBits) {
  HologramPrinter();
  card::CardDevmode in = Record();
  in.settings.hologramEnabled = 0;
  Work(&in, [&](host::DialogSession& d) {
    EXPECT_EQ(d.TemplateId(), 110);
    EXPECT_EQ(d.Caption(), u"Hologram Overlay Varnish");
    EXPECT_FALSE(d.Checked(1291));
    EXPECT_FALSE(d.Enabled(1290));
    ASSERT_TRUE(d.Click(1291));
    EXPECT_TRUE(d.Enabled(1290));
    ASSERT_TRUE(d.Replace(1293, u"70000"));
    // The field keeps 16 bits: 70000 - 65536 = 4464. That is more than the 1500 cards printing
    // allows, yet the dialog stores it; the limit is applied at the print click.
    EXPECT_EQ(in.settings.hologramCopies, 4464);
    ASSERT_TRUE(d.Click(1605));
  });
  ASSERT_EQ(user_.Dialogs().size(), 1u);
  EXPECT_EQ(user_.Dialogs()[0].result, 1);
  EXPECT_EQ(out_.settings.hologramEnabled, 1);
  EXPECT_EQ(out_.settings.hologramCopies, 4464);
}

TEST_F(HologramDialogTest, MoreThanFifteenHundredCopiesPrintNothing) {
  HologramPrinter();
  card::CardDevmode in = Record();
  in.settings.hologramOverlay.type = card::kHologramFull;
  in.settings.hologramCopies = 1501;
  Work(&in, [&](host::DialogSession& d) {
    ASSERT_TRUE(d.Click(1292));
    d.Click(1605);
  });
  ASSERT_EQ(user_.Boxes().size(), 1u);
  EXPECT_NE(user_.Boxes()[0].box.text.find(u"1500"), std::string::npos);
  EXPECT_EQ(user_.Boxes()[0].box.type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
  EXPECT_TRUE(PortOutput().empty());
  EXPECT_TRUE(stubmon::Documents().empty());
  EXPECT_EQ(user_.Dialogs()[0].result, 0);
}

TEST_F(HologramDialogTest, FifteenHundredBitmapCardsAreOneJob) {
  HologramPrinter();
  windowtest::Picture p;
  p.width = 16;
  p.height = 10;
  for (int i = 0; i < 160; ++i) p.dots.push_back(i % 16 < 8 ? RGB(0, 0, 0) : RGB(255, 255, 255));
  std::string path = root_.path() + "/holo.bmp";
  windowtest::SaveFile(path, windowtest::BitmapFileOf(p, 1, false));
  card::CardDevmode in = Record();
  in.settings.hologramOverlay.type = card::kHologramBitmap;
  std::u16string wide = host::Utf16(path);
  std::copy(wide.begin(), wide.end(), in.settings.hologramOverlay.bitmapPath);
  in.settings.hologramCopies = 1500;
  Work(&in, [&](host::DialogSession& d) {
    ASSERT_TRUE(d.Click(1292));
    EXPECT_TRUE(d.Enabled(1292));  // enabled again once printed
    d.Click(1605);
  });
  EXPECT_TRUE(user_.Boxes().empty());
  std::string written = PortOutput();
  EXPECT_EQ(stubmon::Documents(), std::vector<std::string>{"VELDRIXHOLOGRAM"});
  EXPECT_EQ(Count(written, "\x1bMO\r"), 1500u);
  EXPECT_EQ(Count(written, "\x1bG 0 0 12 640 1024 0\r"), 1u);
}

TEST_F(HologramDialogTest, UnreadableBitmapSaysSoAndPrintsNothing) {
  HologramPrinter();
  card::CardDevmode in = Record();
  in.settings.hologramOverlay.type = card::kHologramBitmap;
  std::u16string wide = host::Utf16(root_.path() + "/missing.bmp");
  std::copy(wide.begin(), wide.end(), in.settings.hologramOverlay.bitmapPath);
  Work(&in, [&](host::DialogSession& d) { d.Click(1292); });
  ASSERT_EQ(user_.Boxes().size(), 1u);
  EXPECT_EQ(user_.Boxes()[0].box.text, u"System Error");
  EXPECT_TRUE(PortOutput().empty());
  EXPECT_TRUE(stubmon::Documents().empty());
}

TEST_F(HologramDialogTest, AreaDialogStopsAtTheLastRowAndHeadSettingsOpen) {
  HologramPrinter();
  card::CardDevmode in = Record();
  in.settings.hologramEnabled = 1;
  // A reference into the input record, so the area script sees each accepted value as the dialog
  // writes it.
  card::HologramArea& area = in.settings.hologramOverlay;
  area.type = card::kHologramSelectedArea;
  area.left = 10;
  area.top = 600;
  area.right = 500;
  area.bottom = 620;
  int areaResult = -1;
  user_.PushDialog([&](host::DialogSession& d) {
    ASSERT_TRUE(d.Click(1290));
    // Dialogs are listed as they close: the area dialog has just closed and is last here, and the
    // hologram dialog ends up third.
    areaResult = user_.Dialogs().back().result;
    ASSERT_TRUE(d.Click(1294));
    d.Click(1605);
  });
  user_.PushDialog([&](host::DialogSession& d) {
    EXPECT_EQ(d.TemplateId(), 111);
    EXPECT_EQ(d.Entries(1261), (std::vector<std::u16string>{u"Full hologram overlay varnish",
                                                            u"Selected area hologram overlay varnish",
                                                            u"Selected area blank",
                                                            u"Bitmap-based hologram overlay varnish"}));
    EXPECT_EQ(d.Control(1283).maximum, 639);
    ASSERT_TRUE(d.Replace(1278, u"639"));
    ASSERT_TRUE(d.Leave());
    EXPECT_EQ(area.bottom, 639u);
    // 640 is one past the last row: it brings the box, the record stays at 639 and the field
    // returns to it.
    ASSERT_TRUE(d.Replace(1278, u"640"));
    ASSERT_TRUE(d.Leave());
    EXPECT_EQ(area.bottom, 639u);
    EXPECT_EQ(d.Text(1278), u"639");
    ASSERT_TRUE(d.Step(1283, 5));  // already at the end of its range
    EXPECT_EQ(d.Position(1283), 639);
    user_.PushFileCancel();
    // Choosing the bitmap type asks for a file. The cancel does not bring back the selected area
    // the dialog opened with; it selects entry 0, the full varnish.
    ASSERT_TRUE(d.Pick(1261, 3));
    EXPECT_EQ(d.Selection(1261), 0);
    EXPECT_EQ(d.Text(1261 - 1), u"Select the hologram overlay varnish type");
    d.Click(1605);
  });
  user_.PushDialog([&](host::DialogSession& d) {
    EXPECT_EQ(d.TemplateId(), 107);
    EXPECT_TRUE(d.Enabled(1802));  // hologram contrast
    EXPECT_FALSE(d.Enabled(1800));
    d.Click(1605);
  });
  out_ = card::CardDevmode{};
  ShowSheet(card::AsDevmode(&in.dm), card::AsDevmode(&out_.dm), [&](host::SheetSession& sheet) {
    EXPECT_TRUE(sheet.Push(kHologramItem));
    sheet.Ok();
  });
  EXPECT_EQ(areaResult, 1);
  EXPECT_EQ(out_.settings.hologramOverlay.type, card::kHologramFull);
  EXPECT_EQ(out_.settings.hologramOverlay.bottom, 639u);
  ASSERT_EQ(user_.Boxes().size(), 1u);
  EXPECT_EQ(user_.Boxes()[0].box.text, u"Invalid coordinates.");
  ASSERT_EQ(user_.Dialogs().size(), 3u);
  EXPECT_EQ(user_.Dialogs()[2].result, 1);  // the area changed, so the hologram dialog did
}

TEST_F(HologramDialogTest, VirtualPrinterVarnishesTheSelectedArea) {
  HologramPrinter();
  card::CardDevmode in = Record();
  std::u16string device = u"Quilo Tessel Card Printer";  // the virtual printer behind the real monitor
  // The job follows the name in the record, so replacing it sends the cards to the virtual printer
  // and not to the test port.
  std::fill(std::begin(in.dm.dmDeviceName), std::end(in.dm.dmDeviceName), WCHAR{0});
  std::copy(device.begin(), device.end(), in.dm.dmDeviceName);
  card::HologramArea& area = in.settings.hologramOverlay;
  area.type = card::kHologramSelectedArea;
  area.left = 100;
  area.top = 50;
  area.right = 300;
  area.bottom = 150;
  in.settings.hologramCopies = 2;
  Work(&in, [&](host::DialogSession& d) { d.Click(1292); });
  ASSERT_TRUE(host::WaitForQueueEmpty("Quilo Tessel Card Printer", 20000));
  for (const char* number : {"0001", "0002"}) {
    std::string dir = root_.path() + "/virtual-printer/cards/" + number;
    std::ifstream card(dir + "/card.txt");
    std::string text((std::istreambuf_iterator<char>(card)), {});
    EXPECT_NE(text.find("front: hologram"), std::string::npos) << dir << "\n" << text;
  }
}

}  // namespace
