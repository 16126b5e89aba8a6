// Whole documents through the application calls, the engine, the driver and the spooler: the spooled
// job is the byte stream the page sequence promises. Also where the ribbon file is looked for.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <fstream>
#include <vector>

#include "common/card_settings.h"
#include "common/settings_defaults.h"
#include "expected_stream.h"
#include "host/spooler.h"
#include "host/system_root.h"
#include "render/ribbon_file.h"
#include "temp_system_root.h"
#include "win/gdi.h"
#include "win/last_error.h"

namespace render_test {
namespace {

// The temporary stream is closed at the end of the statement, so the file is complete when the
// function returns. Binary mode leaves the carriage returns as they are.
void WriteRibbonFile(host::RootFolder folder, const std::string& contents) {
  std::ofstream(host::RootFolderPath(folder) + "/qxRibmod.ini", std::ios::binary) << contents;
}

card::CardDevmode ExampleRecord() {
  card::CardDevmode record{};
  record.dm = card::DefaultPublicDevmode();
  record.settings.signature = card::kSettingsSignature;
  UseExampleSettings(record.settings);
  return record;
}

// Adds a printer under a temporary system root and prints through the GDI calls. root_ is
// constructed before SetUp runs, so the printer and its port file are created inside that folder,
// and each test starts without a ribbon file.
class SpooledJob : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host::EnsureSystemRoot());
    std::string error;
    host::PrinterSetup setup;
    setup.name = "Card Test";
    setup.port = "FILE:";
    setup.deviceUri = "file:" + root_.path() + "/port.bin";
    ASSERT_TRUE(host::AddPrinter(setup, &error)) << error;
  }

  // Prints `pages` empty pages and returns the spooled bytes.
  std::string Print(card::CardDevmode record, int pages) {
    HDC dc = CreateDCW(nullptr, WSTR("Card Test"), nullptr, card::AsDevmode(&record.dm));
    EXPECT_NE(dc, nullptr) << "last error " << GetLastError();
    // Without a device context the later calls have nothing to work on, so the test fails here
    // with an empty stream.
    if (!dc) return {};
    DOCINFOW doc{sizeof(DOCINFOW), WSTR("card"), nullptr, nullptr, 0};
    const int job = StartDocW(dc, &doc);
    EXPECT_GT(job, 0);
    for (int page = 0; page < pages; ++page) {
      EXPECT_GT(StartPage(dc), 0);
      EXPECT_GT(EndPage(dc), 0);
    }
    EXPECT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(DeleteDC(dc));
    std::vector<std::uint8_t> bytes;
    // The bytes are read after EndDoc, when the whole job has been spooled, under the number that
    // StartDocW returned.
    EXPECT_TRUE(host::SpoolBytes(static_cast<DWORD>(job), &bytes));
    return std::string(bytes.begin(), bytes.end());
  }

  testsupport::TempSystemRoot root_;
};

TEST_F(SpooledJob, OneSidedCardWithACopy) {
  WriteRibbonFile(host::RootFolder::CommonDocuments, "Ribbon=2\rModel=Tessel 5600 V1.07\r");
  card::CardDevmode record = ExampleRecord();
  record.dm.dmCopies = 2;
  const std::string stream = Print(record, 1);
  // The second copy does not send the colour data again: IS 0 to IS 2 take the place of the three
  // panels, and the rest of the page sequence is repeated.
  const std::string replay = Cmd("IS 0") + Cmd("IS 1") + Cmd("IS 2") + kSkipBlack + Cmd("IV 30") + Cmd("MO");
  const std::string expected =
      Header("JOB 0", YmckoHead()) + ColorSet() + kSkipBlack + kFullOverlay + Cmd("MO") + replay;
  EXPECT_TRUE(stream == expected) << Show(stream) << "\n" << Show(expected);
}

TEST_F(SpooledJob, TwoSidedThreePages) {
  WriteRibbonFile(host::RootFolder::CommonDocuments, "Model=Tessel 5600 V1.07\rRibbon=14\r");
  card::CardDevmode record = ExampleRecord();
  record.settings.printBothSides = 1;
  const std::string stream = Print(record, 3);
  // Pages 1 and 2 are the two sides of the first card, and page 3 is the front of a second one.
  // With no fourth page, the second card has F where the first has its two MF commands and the
  // skipped black panel. The header is written once for the whole job.
  const std::string expected = Header("JOB 2", YmckoHead()) + ColorSet() + Cmd("MF") + kSkipBlack + Cmd("MF") +
                               kFullOverlay + Cmd("MO") + ColorSet() + Cmd("F") + kFullOverlay + Cmd("MO");
  EXPECT_TRUE(stream == expected) << Show(stream) << "\n" << Show(expected);
}

// Print() cannot be used here because it expects every StartPage to succeed.
TEST_F(SpooledJob, NoRibbonFileRefusesThePage) {
  card::CardDevmode record = ExampleRecord();
  HDC dc = CreateDCW(nullptr, WSTR("Card Test"), nullptr, card::AsDevmode(&record.dm));
  ASSERT_NE(dc, nullptr);
  DOCINFOW doc{sizeof(DOCINFOW), WSTR("card"), nullptr, nullptr, 0};
  const int job = StartDocW(dc, &doc);
  ASSERT_GT(job, 0);
  EXPECT_LE(StartPage(dc), 0);
  EndDoc(dc);
  DeleteDC(dc);
  std::vector<std::uint8_t> bytes;
  // Either outcome is accepted, no spooled job or an empty one; what must not happen is that bytes
  // reach the spooler.
  if (host::SpoolBytes(static_cast<DWORD>(job), &bytes)) {
    EXPECT_TRUE(bytes.empty());
  }
}

// Both files exist with different contents, so the result shows which folder was used. The second
// read follows the change of version, which means the folder is chosen anew on each call.
TEST_F(SpooledJob, RibbonFileFolderFollowsTheSystemVersion) {
  WriteRibbonFile(host::RootFolder::CommonDocuments, "Ribbon=3\rModel=documents\r");
  WriteRibbonFile(host::RootFolder::CommonAppData, "Ribbon=5\rModel=appdata\r");
  render::RibbonInfo info = render::ReadRibbonFile();
  EXPECT_EQ(info.code, 3);
  EXPECT_EQ(info.model, "documents");
  ASSERT_TRUE(host::SetSystemVersionString(u"5.0"));
  info = render::ReadRibbonFile();
  EXPECT_EQ(info.code, 5);
  EXPECT_EQ(info.model, "appdata");
}

TEST_F(SpooledJob, MissingRibbonFileReadsAsNoRibbon) {
  const render::RibbonInfo info = render::ReadRibbonFile();
  EXPECT_EQ(info.code, 0);
  EXPECT_EQ(info.model, "");
}

TEST_F(SpooledJob, OnlyARegularRibbonFileIsRead) {
  // A FIFO planted at the path: the reader neither waits for a writer nor reads from it.
  const std::string path = host::RootFolderPath(host::RootFolder::CommonDocuments) + "/qxRibmod.ini";
  // Opening a FIFO for reading normally blocks until a writer appears, so a plain open would hang
  // the test here.
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(render::ReadRibbonFile().code, 0);
  std::remove(path.c_str());
  ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0);  // a device never ends
  EXPECT_EQ(render::ReadRibbonFile().code, 0);
  // The link has to go before the next write, which would otherwise follow it to the device.
  std::remove(path.c_str());
  // The file starts with a valid Ribbon=3, so a code of 0 shows that an oversized file is refused
  // as a whole and not read in part. The last check proves that the path works again with a normal
  // file.
  WriteRibbonFile(host::RootFolder::CommonDocuments, "Ribbon=3\rModel=" + std::string(8000, 'x') + "\r");
  EXPECT_EQ(render::ReadRibbonFile().code, 0);  // far larger than any the monitor writes
  WriteRibbonFile(host::RootFolder::CommonDocuments, "Ribbon=3\rModel=documents\r");
  EXPECT_EQ(render::ReadRibbonFile().code, 3);
}

}  // namespace
}  // namespace render_test
