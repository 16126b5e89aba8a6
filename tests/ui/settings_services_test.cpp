// The settings and capability entry points, called the way the spooler and the engine call them.
#include <cstddef>
#include <cstring>
#include <vector>

#include "common/settings_defaults.h"
#include "host/debug_output.h"
#include "tests/ui/ui_fixture.h"
#include "ui/settings/printer_records.h"

namespace {

// Calls the library's settings and capability functions directly and checks sizes, merging,
// refusals and error codes. A full record is 2436 bytes: 212 public and 2224 private, the latter
// marked by its signature. The first properties call loads the stored record into shared settings;
// later calls take the private part from there and merge public fields from the input, so some
// tests make one call before the one they check. Filled gives records with one known byte
// throughout the private part, apart from the signature, so a copy from the wrong source or a
// stray write shows.
card::CardDevmode Filled(BYTE value) {
  card::CardDevmode record{};
  std::memset(&record, value, sizeof(record));
  record.dm = card::DefaultPublicDevmode();
  record.settings.signature = card::kSettingsSignature;
  return record;
}

}  // namespace

TEST_F(UiTest, DocumentPropertiesSizeWhateverTheArguments) {
  SetLastError(12345);
  // Mode 0 asks for the size, 212 + 2224, so not even the handle is needed.
  EXPECT_EQ(properties_(nullptr, nullptr, nullptr, nullptr, nullptr, 0), 2436);
  card::CardDevmode out = Filled(0x11);
  EXPECT_EQ(properties_(nullptr, printer_, name_.data(), card::AsDevmode(&out.dm), card::AsDevmode(&out.dm), 0), 2436);
}

TEST_F(UiTest, DocumentPropertiesPromptAloneShowsItsBoxAndWritesNothing) {
  card::CardDevmode out = Filled(0x22);
  // A copy taken before the call lets the comparison below cover the whole record, private part
  // included.
  card::CardDevmode before = out;
  EXPECT_EQ(properties_(nullptr, printer_, name_.data(), card::AsDevmode(&out.dm), nullptr, DM_IN_PROMPT), 1);
  auto boxes = user_.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.text, u"Setting public members of DEVMODE");
  EXPECT_EQ(boxes[0].box.caption, u"DrvDocumentProperties");
  EXPECT_EQ(std::memcmp(&out, &before, sizeof(out)), 0);
}

TEST_F(UiTest, SharedSettingsWinOverTheInputOnceFilled) {
  card::CardDevmode first{};
  // This call fills the shared settings from the stored record, which is why the two are equal
  // byte for byte; from here on the input's private part is not used.
  ASSERT_EQ(properties_(nullptr, printer_, name_.data(), card::AsDevmode(&first.dm), nullptr, DM_OUT_BUFFER), 1);
  card::CardDevmode stored = Stored();
  EXPECT_EQ(std::memcmp(&first, &stored, sizeof(first)), 0);

  card::CardDevmode input = stored;
  input.settings.blackPanel = 2;
  input.settings.rotate180 = 1;
  input.dm.dmCopies = 7;
  card::CardDevmode out{};
  ASSERT_EQ(properties_(nullptr, printer_, name_.data(), card::AsDevmode(&out.dm), card::AsDevmode(&input.dm), DM_OUT_BUFFER | DM_IN_BUFFER), 1);
  // The public copy count comes through, while blackPanel and rotate180, changed in the same
  // input, keep the stored values.
  EXPECT_EQ(out.dm.dmCopies, 7);
  EXPECT_EQ(out.settings.blackPanel, stored.settings.blackPanel);
  EXPECT_EQ(out.settings.rotate180, stored.settings.rotate180);
}

TEST_F(UiTest, DocumentPropertiesTakesOrientationCopiesAndPaperFromTheInput) {
  card::CardDevmode input = Stored();
  input.dm.dmOrientation = DMORIENT_PORTRAIT;
  input.dm.dmCopies = 3;
  input.dm.dmPaperWidth = 500;
  input.dm.dmPaperLength = 800;
  // Only the paper size is flagged, yet orientation and copies are expected from the input too:
  // the merge does not wait for their flags.
  input.dm.dmFields = DM_PAPERSIZE;
  card::CardDevmode out{};
  // The input's private part lacks the signature, so the stored record is read.
  input.settings.signature = 0;
  ASSERT_EQ(properties_(nullptr, printer_, name_.data(), card::AsDevmode(&out.dm), card::AsDevmode(&input.dm), DM_OUT_BUFFER | DM_IN_BUFFER), 1);
  EXPECT_EQ(out.dm.dmOrientation, DMORIENT_PORTRAIT);
  EXPECT_EQ(out.dm.dmCopies, 3);
  EXPECT_EQ(out.dm.dmPaperWidth, 500);
  EXPECT_EQ(out.dm.dmPaperLength, 800);
}

TEST_F(UiTest, DocumentPropertiesReadsNoFurtherThanAShortInput) {
  // Only the first 80 bytes of the public part exist: the merge copies no more than that.
  std::vector<BYTE> shortInput(80, 0);
  auto* input = reinterpret_cast<DEVMODEW*>(shortInput.data());
  input->dmSize = 80;
  // 80 bytes end just past dmPaperSize: dmOrientation at offset 76 lies inside, dmPaperLength at
  // 80 does not. The vector has no spare room, so a longer copy would read past its elements.
  input->dmOrientation = DMORIENT_PORTRAIT;
  card::CardDevmode first{};
  ASSERT_EQ(properties_(nullptr, printer_, name_.data(), card::AsDevmode(&first.dm), nullptr, DM_OUT_BUFFER), 1);
  card::CardDevmode out{};
  // DM_IN_BUFFER is not set, but the input's orientation is still merged. The output states its
  // own full size, not the 80 of the input.
  ASSERT_EQ(properties_(nullptr, printer_, name_.data(), card::AsDevmode(&out.dm), input, DM_OUT_BUFFER), 1);
  EXPECT_EQ(out.dm.dmOrientation, DMORIENT_PORTRAIT);
  EXPECT_EQ(out.dm.dmSize, 212);
  EXPECT_EQ(out.settings.signature, card::kSettingsSignature);
}

TEST_F(UiTest, SheetlessPathSizesRejectsForeignRecordsAndHonoursNoPermission) {
  card::CardDevmode out{};
  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = sizeof(header);
  header.hPrinter = printer_;
  header.pszPrinterName = name_.data();
  header.pdmOut = card::AsDevmode(&out.dm);
  header.fMode = 0;
  EXPECT_EQ(sheets_(nullptr, reinterpret_cast<LPARAM>(&header)), 2436);
  EXPECT_EQ(header.cbOut, 2436u);

  struct Case {
    WORD size;
    WORD extra;
    LONG result;
  };
  // The input sizes add up to 212, 2444, 320 and 2436. The public part alone passes, as do the two
  // sums that reach a whole record; 320 claims a private part too short to be one.
  for (Case c : {Case{212, 0, 1}, Case{220, 2224, 1}, Case{220, 100, -1}, Case{2436, 0, 1}}) {
    card::CardDevmode in = Stored();
    in.dm.dmSize = c.size;
    in.dm.dmDriverExtra = c.extra;
    header.pdmIn = card::AsDevmode(&in.dm);
    header.fMode = DM_NOPERMISSION | DM_OUT_BUFFER;
    EXPECT_EQ(sheets_(nullptr, reinterpret_cast<LPARAM>(&header)), c.result) << c.size << " " << c.extra;
  }
}

TEST_F(UiTest, SheetlessPathStoresTheDetectedRibbon) {
  TwoSidedYmckoPrinter();
  // Registered after the fixture's answers, so that this is the ribbon answer that holds.
  stubmon::Answer("\x1b!RIBBON\r", "1\x06");  // a monochrome ribbon of unreported kind
  card::CardDevmode out{};
  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = sizeof(header);
  header.hPrinter = printer_;
  header.pszPrinterName = name_.data();
  header.pdmOut = card::AsDevmode(&out.dm);
  header.fMode = DM_OUT_BUFFER;
  EXPECT_EQ(sheets_(nullptr, reinterpret_cast<LPARAM>(&header)), 1);
  EXPECT_EQ(out.settings.ribbonType, card::kRibbonMono);
  // The detected ribbon goes to the stored record as well as to the output, so the call changes
  // state that outlasts it.
  EXPECT_EQ(Stored().settings.ribbonType, card::kRibbonMono);
}

TEST_F(UiTest, ConvertDevModeGivesOnlyTheDriverDefault) {
  auto convert = Entry<PFN_DrvConvertDevMode>("DrvConvertDevMode");
  card::CardDevmode out{};
  // Preset so that the error read below must come from the call.
  SetLastError(12345);
  EXPECT_FALSE(convert(name_.data(), nullptr, card::AsDevmode(&out.dm), nullptr, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  LONG needed = 77;
  // CDM_CONVERT returns 2 and leaves the size variable alone, so a caller does not learn the
  // record size from it.
  EXPECT_EQ(convert(name_.data(), nullptr, card::AsDevmode(&out.dm), &needed, CDM_CONVERT), 2);
  EXPECT_EQ(needed, 77);

  needed = 100;
  SetLastError(12345);
  EXPECT_FALSE(convert(name_.data(), nullptr, card::AsDevmode(&out.dm), &needed, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(needed, 2436);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  // needed holds 2436 from the refused call, so the same arguments now pass: ask, provide the
  // room, ask again.
  EXPECT_TRUE(convert(name_.data(), nullptr, card::AsDevmode(&out.dm), &needed, CDM_DRIVER_DEFAULT));
  card::PublicDevmode expected = card::DefaultPublicDevmode();
  EXPECT_EQ(std::memcmp(card::AsDevmode(&out.dm), &expected, sizeof(expected)), 0);
  EXPECT_EQ(out.settings.signature, card::kSettingsSignature);
}

TEST_F(UiTest, DeviceCapabilitiesAnswerTheirTable) {
  auto caps = Entry<PFN_DrvDeviceCapabilities>("DrvDeviceCapabilities");
  struct Case {
    WORD question;
    DWORD result;
  };
  // 0xFFFFFFFF is -1 as a DWORD, the answer to questions the table does not support, such as 33.
  // DC_SIZE and DC_EXTRA add up to the 2436 of a record. The output pointer is null throughout, so
  // questions that have a list, such as DC_PAPERS, give only its count.
  for (Case c : {Case{DC_FIELDS, 0x07805F03}, Case{DC_PAPERS, 1}, Case{DC_MINEXTENT, 0}, Case{DC_BINS, 1},
                 Case{DC_DUPLEX, 1}, Case{DC_SIZE, 212}, Case{DC_EXTRA, 2224}, Case{DC_VERSION, 0x0401},
                 Case{DC_DRIVER, 1}, Case{DC_BINNAMES, 1}, Case{DC_ENUMRESOLUTIONS, 1}, Case{DC_FILEDEPENDENCIES, 0},
                 Case{DC_TRUETYPE, 1}, Case{DC_PAPERNAMES, 1}, Case{DC_ORIENTATION, 90}, Case{DC_COPIES, 999},
                 Case{DC_BINADJUST, 0}, Case{DC_EMF_COMPLIANT, 0xFFFFFFFF}, Case{DC_DATATYPE_PRODUCED, 0xFFFFFFFF},
                 Case{DC_PRINTERMEM, 0xFFFFFFFF}, Case{DC_MEDIAREADY, 1}, Case{DC_STAPLE, 0},
                 Case{DC_PRINTRATEPPM, 0xFFFFFFFF}, Case{DC_COLORDEVICE, 1}, Case{33, 0xFFFFFFFF}}) {
    EXPECT_EQ(caps(printer_, name_.data(), c.question, nullptr, nullptr), c.result) << c.question;
  }
  WCHAR text[64] = {};
  EXPECT_EQ(caps(printer_, name_.data(), DC_BINNAMES, text, nullptr), 1u);
  EXPECT_EQ(std::u16string(text), u"Card Feeder");
  EXPECT_EQ(caps(printer_, name_.data(), DC_PAPERNAMES, text, nullptr), 1u);
  EXPECT_EQ(std::u16string(text), u"86mmx54mm Card");
}

TEST_F(UiTest, CapabilitiesReadNoFurtherThanAShortRecord) {
  // A record of only its sizes, in a buffer of exactly that length: the orientation lies beyond it.
  auto caps = Entry<PFN_DrvDeviceCapabilities>("DrvDeviceCapabilities");
  // dmFields starts at offset 72 and dmOrientation at 76, so the record has its sizes but no
  // orientation.
  std::vector<BYTE> bytes(offsetof(DEVMODEW, dmFields), 0);
  auto* record = reinterpret_cast<DEVMODEW*>(bytes.data());
  record->dmSize = static_cast<WORD>(bytes.size());
  POINT point{-1, -1};
  EXPECT_EQ(caps(printer_, name_.data(), DC_PAPERSIZE, &point, record), 1u);
  // The two questions fall back differently: the paper size is that of portrait, 541 wide, and the
  // maximum extent that of landscape, 866 wide.
  EXPECT_EQ(point.x, 541);
  EXPECT_EQ(caps(printer_, name_.data(), DC_MAXEXTENT, &point, record), 0u);
  EXPECT_EQ(point.x, 866);
}

TEST_F(UiTest, ARecordCutToTheCallersBufferStatesOnlyWhatItHolds) {
  // The caller's own record: 100 public bytes and a whole private part, in a buffer of exactly that size. A
  // whole record written back into it must not claim 2436 bytes, or the next read of it runs 112 bytes past.
  const std::size_t room = 100 + card::kPrivateSize;
  std::vector<BYTE> bytes(room, 0);
  auto* caller = reinterpret_cast<DEVMODEW*>(bytes.data());
  card::CardDevmode whole = Filled(0x11);
  // There are 100 + 2224 = 2324 bytes of room. The whole public part takes 212 of them, which
  // leaves at most 2112 for the private part; being incomplete, it is not offered by
  // FullPrivatePart.
  cardprops::CopyRecordInto(caller, room, card::AsDevmode(&whole.dm), card::kRecordSize);
  EXPECT_EQ(caller->dmSize, card::kPublicSize);
  EXPECT_LE(static_cast<std::size_t>(caller->dmSize) + caller->dmDriverExtra, room);
  EXPECT_EQ(cardprops::FullPrivatePart(caller), nullptr);
  // Filled with 0x22 against the record's 0x11: the comparison shows that the private part comes
  // whole from the fallback and is not mixed with the cut one.
  const card::CardSettings fallback = Filled(0x22).settings;
  const card::CardDevmode completed = cardprops::CompleteRecord(*caller, fallback);
  EXPECT_EQ(std::memcmp(&completed.settings, &fallback, sizeof fallback), 0);
  // A buffer that holds the record takes it whole.
  card::CardDevmode target{};
  cardprops::CopyRecordInto(card::AsDevmode(&target.dm), sizeof target, card::AsDevmode(&whole.dm), card::kRecordSize);
  EXPECT_EQ(std::memcmp(&target, &whole, sizeof whole), 0);
}

TEST_F(UiTest, PaperSizeAndMaximumExtentFollowTheOrientation) {
  auto caps = Entry<PFN_DrvDeviceCapabilities>("DrvDeviceCapabilities");
  POINT point{-1, -1};
  EXPECT_EQ(caps(printer_, name_.data(), DC_PAPERSIZE, &point, nullptr), 1u);
  EXPECT_EQ(point.x, 541);
  EXPECT_EQ(point.y, 866);
  card::CardDevmode landscape = Stored();
  landscape.dm.dmOrientation = DMORIENT_LANDSCAPE;
  EXPECT_EQ(caps(printer_, name_.data(), DC_PAPERSIZE, &point, card::AsDevmode(&landscape.dm)), 1u);
  EXPECT_EQ(point.x, 866);
  EXPECT_EQ(point.y, 541);

  // Reset so that a write without a record would show. With a record the answer is also 0, so the
  // return value does not tell whether the point was filled.
  point = POINT{-1, -1};
  EXPECT_EQ(caps(printer_, name_.data(), DC_MAXEXTENT, &point, nullptr), 0u);
  EXPECT_EQ(point.x, -1);  // nothing written without a record
  card::CardDevmode portrait = Stored();
  portrait.dm.dmOrientation = DMORIENT_PORTRAIT;
  EXPECT_EQ(caps(printer_, name_.data(), DC_MAXEXTENT, &point, card::AsDevmode(&portrait.dm)), 0u);
  EXPECT_EQ(point.x, 541);
  EXPECT_EQ(point.y, 866);
}

TEST_F(UiTest, QueriesAndEventsAcceptEveryJobAndCheckTheDataFile) {
  auto query = Entry<PFN_DevQueryPrint>("DevQueryPrint");
  // Starting from 99 shows that the call itself writes the 0.
  DWORD resId = 99;
  EXPECT_TRUE(query(printer_, nullptr, &resId));
  EXPECT_EQ(resId, 0u);
  auto queryEx = Entry<PFN_DevQueryPrintEx>("DevQueryPrintEx");
  EXPECT_TRUE(queryEx(nullptr));
  auto upgrade = Entry<PFN_DrvUpgradePrinter>("DrvUpgradePrinter");
  EXPECT_TRUE(upgrade(2, nullptr));

  auto event = Entry<PFN_DrvPrinterEvent>("DrvPrinterEvent");
  EXPECT_TRUE(event(name_.data(), PRINTER_EVENT_INITIALIZE, 0, 0));
  EXPECT_TRUE(event(name_.data(), PRINTER_EVENT_DELETE, 0, 0));
  std::u16string missing = u"No Such Printer";
  EXPECT_TRUE(event(missing.data(), PRINTER_EVENT_INITIALIZE, 0, 0));  // cannot be opened: nothing to check
}

TEST_F(UiTest, AdvancedAndPrinterPropertiesOnlyTellWhatTheyWouldSet) {
  auto advanced = Entry<PFN_DrvAdvancedDocumentProperties>("DrvAdvancedDocumentProperties");
  auto printerProperties = Entry<PFN_PrinterProperties>("PrinterProperties");
  // The return value is the size of the private part alone, given even with both records null.
  EXPECT_EQ(advanced(nullptr, printer_, name_.data(), nullptr, nullptr), 2224);
  EXPECT_TRUE(printerProperties(nullptr, printer_));
  auto boxes = user_.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].box.caption, u"DrvAdvancedDocumentProperties");
  EXPECT_EQ(boxes[0].box.text, u"Sets private members of DEVMODE");
  EXPECT_EQ(boxes[1].box.text, u"Set printer properties");
}

TEST_F(UiTest, ShortStoredRecordIsReplacedByTheDriverDefault) {
  card::CardDevmode stored = Stored();
  stored.dm.dmDriverExtra = 0;  // only the public part is stored
  stored.dm.dmCopies = 5;
  SetStored(stored);
  card::CardDevmode out{};
  // Set to 0x5A throughout, so that sizes or a signature the call left unwritten would fail the
  // checks below.
  std::memset(&out, 0x5A, sizeof(out));
  ASSERT_EQ(properties_(nullptr, printer_, name_.data(), card::AsDevmode(&out.dm), nullptr, DM_OUT_BUFFER), 1);
  EXPECT_EQ(out.dm.dmSize, 212);
  EXPECT_EQ(out.dm.dmDriverExtra, 2224);
  EXPECT_EQ(out.settings.signature, card::kSettingsSignature);  // from the data file, not past the stored bytes
  EXPECT_EQ(out.settings.reserved0[0], stored.settings.reserved0[0]);
}

TEST_F(UiTest, DocumentPropertiesMergesABufferThatIsBothInputAndOutput) {
  // The first call of the process reads the stored record into the output, which here is the input too.
  card::CardDevmode record = Stored();
  record.dm.dmOrientation = DMORIENT_PORTRAIT;
  record.dm.dmCopies = 7;
  record.dm.dmPaperWidth = 500;
  record.dm.dmPaperLength = 800;
  record.dm.dmFields = DM_PAPERSIZE;
  // Input and output share memory. Reading the stored record into the output first would wipe
  // orientation, copies and paper, so the input's values have to be kept aside before that.
  ASSERT_EQ(properties_(nullptr, printer_, name_.data(), card::AsDevmode(&record.dm), card::AsDevmode(&record.dm), DM_OUT_BUFFER | DM_IN_BUFFER), 1);
  EXPECT_EQ(record.dm.dmOrientation, DMORIENT_PORTRAIT);
  EXPECT_EQ(record.dm.dmCopies, 7);
  EXPECT_EQ(record.dm.dmPaperWidth, 500);
  EXPECT_EQ(record.dm.dmPaperLength, 800);
  EXPECT_EQ(record.settings.signature, card::kSettingsSignature);
}

TEST_F(UiTest, SheetlessPathRefusesAnOutputBufferSmallerThanARecord) {
  TwoSidedYmckoPrinter();
  std::vector<BYTE> output(card::kPublicSize + 16, 0xEE);
  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = sizeof(header);
  header.hPrinter = printer_;
  header.pszPrinterName = name_.data();
  header.pdmOut = reinterpret_cast<DEVMODEW*>(output.data());
  // The header states 212 bytes; the 16 behind them are a guard. The refusal comes before a byte
  // is written and before the printer is asked, and cbOut returns the size to come back with.
  header.cbOut = card::kPublicSize;
  header.fMode = DM_OUT_BUFFER;
  EXPECT_EQ(sheets_(nullptr, reinterpret_cast<LPARAM>(&header)), -1);
  EXPECT_EQ(header.cbOut, 2436u);  // the size it needs
  for (BYTE b : output) ASSERT_EQ(b, 0xEE);
  EXPECT_TRUE(stubmon::Requests().empty());
}
