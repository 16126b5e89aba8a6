// The document sheet from a command line, and what stays of cardprops across loads.
#include <filesystem>

#include "host/debug_output.h"
#include "host/driver_files.h"
#include "tests/ui/ui_fixture.h"

// The stored record is set to Always first, so the text before the change and the text after it
// must differ. Stored() is then read back from the printer, which shows that the save reached the
// stored record and not only the run's result.
TEST_F(UiTest, CommandLineChangesTheSheetAndSavesTheDefault) {
  TwoSidedYmckoPrinter();
  card::CardDevmode stored = Stored();
  stored.settings.ribbonType = card::kRibbonYMCKO;
  stored.settings.blackPanel = card::kBlackPanelAlways;
  SetStored(stored);
  host::DocumentSheetRun run;
  std::string error;
  ASSERT_TRUE(host::RunDocumentSheet(kPrinter, {"Black Panel=Text Only", "copies=3"}, true, &run, &error)) << error;
  EXPECT_NE(run.before.find("Black Panel  list: \"Use Always\""), std::string::npos) << run.before;
  EXPECT_NE(run.after.find("Black Panel  list: \"Text Only\""), std::string::npos) << run.after;
  EXPECT_TRUE(run.saved);
  EXPECT_EQ(Stored().settings.blackPanel, card::kBlackPanelTextOnly);
  EXPECT_EQ(Stored().dm.dmCopies, 3);

  host::DocumentSheetRun refused;
  // The valid copies=4 stands ahead of the unknown name. That the stored count is still 3
  // afterwards shows that a refused command line saves nothing, not even the settings before the
  // bad one.
  EXPECT_FALSE(host::RunDocumentSheet(kPrinter, {"copies=4", "Ribbon Colour=Blue"}, true, &refused, &error));
  EXPECT_NE(error.find("Ribbon Colour"), std::string::npos);
  EXPECT_FALSE(refused.saved);
  EXPECT_EQ(Stored().dm.dmCopies, 3);
  EXPECT_FALSE(host::RunDocumentSheet("No Such Printer", {}, false, &refused, &error));
}

TEST_F(UiTest, NeitherInputNorStoredRecordRefusesTheSheet) {
  // Without its data file the driver can rebuild no record for a printer that has none stored.
  std::filesystem::remove(host::DriverFilePath(host::DriverFile::DataFile));
  DEVMODEW* none = nullptr;
  card::CardDevmode out{};
  // The stored record of this printer is whole, so only a missing input and a missing stored record together
  // refuse the sheet; a printer whose driver information cannot be read has neither.
  DWORD result = 99;
  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = sizeof(header);
  // The printer is given by name alone. With no handle and no input record, the driver has no
  // settings to start from.
  header.hPrinter = nullptr;
  header.pszPrinterName = name_.data();
  header.pdmIn = none;
  header.pdmOut = card::AsDevmode(&out.dm);
  // DM_IN_BUFFER is left out to match the null pdmIn.
  header.fMode = DM_IN_PROMPT | DM_OUT_BUFFER;
  EXPECT_LT(CommonPropertySheetUIW(nullptr, reinterpret_cast<PFNPROPSHEETUI>(sheets_),
                                   reinterpret_cast<LPARAM>(&header), &result),
            0);
  // The result started at 99, so this value proves that it was written although the call itself
  // returned a negative number.
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_CANCEL));
  EXPECT_EQ(Box(user_.Boxes(), u"System Error"), 1);
  EXPECT_EQ(user_.Boxes()[0].box.caption, u"Quilo Tessel Card Printer");
}

// The same event is sent twice with only the data file's removal between, so the first success
// pins the second call's failure on that file.
TEST_F(UiTest, PrinterInitialisationFailsWithoutTheDataFile) {
  auto event = Entry<PFN_DrvPrinterEvent>("DrvPrinterEvent");
  EXPECT_TRUE(event(name_.data(), PRINTER_EVENT_INITIALIZE, 0, 0));
  std::filesystem::remove(host::DriverFilePath(host::DriverFile::DataFile));
  EXPECT_FALSE(event(name_.data(), PRINTER_EVENT_INITIALIZE, 0, 0));
}

TEST_F(UiTest, LibraryStaysLoadedAndKeepsItsSettings) {
  card::CardDevmode first{};
  ASSERT_EQ(properties_(nullptr, printer_, name_.data(), card::AsDevmode(&first.dm), nullptr, DM_OUT_BUFFER), 1);
  // The caller's only reference goes; the library's own keeps it loaded.
  ASSERT_TRUE(FreeLibrary(module_));
  std::u16string path = host::Utf16(CARDPROPS_PATH);
  EXPECT_NE(GetModuleHandleW(path.c_str()), nullptr);
  // Entry looks names up through module_, so the new handle must be stored before the next lookup.
  module_ = LoadLibraryW(path.c_str());
  ASSERT_NE(module_, nullptr);
  auto properties = Entry<PFN_DrvDocumentProperties>("DrvDocumentProperties");
  EXPECT_EQ(properties, properties_);  // never unloaded
  card::CardDevmode input = first;
  // One more than the first value, so an input wrongly taken over would show in the output. The
  // call below passes this record but sets only DM_OUT_BUFFER, without DM_IN_BUFFER, so the record
  // must be ignored.
  input.settings.blackPanel = static_cast<WORD>(first.settings.blackPanel + 1);
  card::CardDevmode out{};
  ASSERT_EQ(properties(nullptr, printer_, name_.data(), card::AsDevmode(&out.dm), card::AsDevmode(&input.dm), DM_OUT_BUFFER), 1);
  EXPECT_EQ(out.settings.blackPanel, first.settings.blackPanel);
}

TEST_F(UiTest, PrinterInitialisationTracesItsCheck) {
  auto event = Entry<PFN_DrvPrinterEvent>("DrvPrinterEvent");
  host::EnableDebugOutput(true);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(event(name_.data(), PRINTER_EVENT_INITIALIZE, 0, 0));
  std::string found = testing::internal::GetCapturedStderr();
  // The file goes only after the first capture has ended, which keeps the traces of the good and
  // the failing check in separate strings.
  std::filesystem::remove(host::DriverFilePath(host::DriverFile::DataFile));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(event(name_.data(), PRINTER_EVENT_INITIALIZE, 0, 0));
  std::string missing = testing::internal::GetCapturedStderr();
  // TearDown does not reset this switch, so the test turns it off itself.
  host::EnableDebugOutput(false);
  EXPECT_NE(found.find("Get Default file name OK\r\n"), std::string::npos) << found;
  EXPECT_EQ(found.find("Default file Open fail"), std::string::npos) << found;
  // Both lines are searched as one string: the name must still be found, and the failed open must
  // follow it directly.
  EXPECT_NE(missing.find("Get Default file name OK\r\nDefault file Open fail\r\n"), std::string::npos) << missing;
}
