/*
 * Checks the client side of the spooler: reading and storing printer and driver records, spooling
 * documents, adding printers, and refusing calls that cannot be served. Tests open a printer by
 * name, make the print API calls on its handle, and compare the outcome with what the host
 * functions report for the same queue. Records of varying size are read in two calls, the first
 * only to learn the size. Many failure checks plant 0xDEAD as the last error first, so the
 * expected code must come from the call under test.
 */
#include <cstdlib>
#include <cstring>

#include "common/card_settings.h"
#include "common/settings_defaults.h"
#include "host/driver_files.h"
#include "tests/spooler/spooler_fixture.h"

namespace {

// The strings and the devmode of a PRINTER_INFO_2W lie inside the returned buffer, so callers must
// keep the vector alive as long as they use pointers taken from it.
std::vector<std::uint8_t> PrinterInfo(HANDLE h) {
  DWORD needed = 0;
  SetLastError(0xDEAD);
  EXPECT_FALSE(GetPrinterW(h, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<std::uint8_t> buffer(needed);
  EXPECT_TRUE(GetPrinterW(h, 2, buffer.data(), needed, &needed));
  return buffer;
}

TEST_F(SpoolerTest, NewRootHasTheDefaultPrinterOnUsb001BoundToTheVirtualPrinter) {
  HANDLE h = Open("Quilo Tessel Card Printer");
  auto buffer = PrinterInfo(h);
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  EXPECT_EQ(host::Utf8(info->pPrinterName), "Quilo Tessel Card Printer");
  EXPECT_EQ(host::Utf8(info->pPortName), "USB001");
  // Asked in lower case although the port is stored as USB001: port lookup ignores case.
  EXPECT_EQ(host::PortDevice("usb001"), "sim:");
  ASSERT_NE(info->pDevMode, nullptr);
  EXPECT_EQ(info->pDevMode->dmSize, card::kPublicSize);
  // Asserted, not just expected, because the private part is compared over this many bytes
  // directly behind the public part; a shorter record would be read past its end.
  ASSERT_EQ(info->pDevMode->dmDriverExtra, card::kPrivateSize);
  // The default record is the public default with the driver data file behind it.
  card::PublicDevmode expected = card::DefaultPublicDevmode();
  EXPECT_EQ(std::memcmp(info->pDevMode, &expected, sizeof expected), 0);
  auto data = FileBytes(host::DriverFilePath(host::DriverFile::DataFile));
  ASSERT_EQ(data.size(), card::kPrivateSize);
  EXPECT_EQ(std::memcmp(reinterpret_cast<BYTE*>(info->pDevMode) + card::kPublicSize, data.data(), data.size()), 0);
  EXPECT_TRUE(ClosePrinter(h));
}

TEST_F(SpoolerTest, SetPrinterStoresTheCardDevmodeForEveryLaterOpen) {
  HANDLE h = Open("Quilo Tessel Card Printer");
  auto buffer = PrinterInfo(h);
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  // The public devmode and the private settings lie back to back, so the pointer to the public
  // part can be edited in place as one whole record.
  auto* record = reinterpret_cast<card::CardDevmode*>(info->pDevMode);
  record->dm.dmCopies = 3;
  record->settings.ribbonType = card::kRibbonYMCKO + 6;
  record->settings.manualRibbon = 2;
  // Copied before the call, so the later comparison is against what was handed in and does not
  // depend on this buffer staying unchanged.
  std::vector<std::uint8_t> stored(reinterpret_cast<BYTE*>(record), reinterpret_cast<BYTE*>(record) + card::kRecordSize);
  info->Attributes |= PRINTER_ATTRIBUTE_WORK_OFFLINE;
  ASSERT_TRUE(SetPrinterW(h, 2, buffer.data(), 0)) << GetLastError();
  ClosePrinter(h);

  // A fresh handle, opened under the name in another case, must find the same printer and the
  // stored record. That shows the change belongs to the printer and not to the handle that made
  // it.
  HANDLE again = Open("quilo tessel card printer");
  auto reread = PrinterInfo(again);
  auto* info2 = reinterpret_cast<PRINTER_INFO_2W*>(reread.data());
  EXPECT_EQ(std::memcmp(info2->pDevMode, stored.data(), stored.size()), 0);
  EXPECT_TRUE(info2->Attributes & PRINTER_ATTRIBUTE_WORK_OFFLINE);
  ClosePrinter(again);
}

TEST_F(SpoolerTest, DriverInformationNamesTheLibrariesAndTheDataFile) {
  HANDLE h = Open("Quilo Tessel Card Printer");
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterDriverW(h, nullptr, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<std::uint8_t> buffer(needed);
  ASSERT_TRUE(GetPrinterDriverW(h, nullptr, 2, buffer.data(), needed, &needed));
  auto* info = reinterpret_cast<DRIVER_INFO_2W*>(buffer.data());
  // The driver directory of the root holds the libraries beside the files that go with them.
  EXPECT_EQ(host::Utf8(info->pDriverPath), host::DriverFilePath(host::DriverFile::RenderLibrary));
  EXPECT_EQ(host::Utf8(info->pConfigFile), host::DriverFilePath(host::DriverFile::PropsLibrary));
  EXPECT_EQ(host::Utf8(info->pDataFile), host::DriverFilePath(host::DriverFile::DataFile));
  ClosePrinter(h);
}

TEST_F(SpoolerTest, ClientCallsRefuseWhatTheyCannotServe) {
  HANDLE h = nullptr;
  std::u16string unknown = u"No Such Printer";
  SetLastError(0xDEAD);
  EXPECT_FALSE(OpenPrinterW(unknown.data(), &h, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));

  // A valid address that was never handed out as a handle, so a mere null check would not be
  // enough to refuse it.
  int notAHandle = 0;
  SetLastError(0xDEAD);
  EXPECT_FALSE(ClosePrinter(&notAHandle));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  h = Open("Quilo Tessel Card Printer");
  DWORD needed = 0;
  SetLastError(0xDEAD);
  // The level is judged before the size: an unsupported level must not be reported as a buffer
  // that is too small, or a caller would allocate and ask again.
  EXPECT_FALSE(GetPrinterW(h, 7, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));

  std::u16string doc = u"x", emf = u"NT EMF 1.008";
  DOC_INFO_1W info{doc.data(), nullptr, emf.data()};
  SetLastError(0xDEAD);
  // Zero is the failure value here, as a successful start returns the job's id.
  EXPECT_EQ(StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info)), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATATYPE));

  DWORD written = 0;
  std::uint8_t byte = 0;
  SetLastError(0xDEAD);
  // The refused start above must not have left a document open on the handle, so the write is
  // turned away for want of one.
  EXPECT_FALSE(WritePrinter(h, &byte, 1, &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));
  ClosePrinter(h);
}

TEST_F(SpoolerTest, AJobSpoolsToAFileInTheRootAndWaitsInTheQueue) {
  HANDLE h = Open("Quilo Tessel Card Printer");
  auto data = Pattern(5000);
  DWORD id = Spool(h, "Card 1", data);
  // The handle is closed before the queue is read: a finished job does not depend on the client
  // that spooled it.
  ClosePrinter(h);
  auto jobs = host::ListJobs("Quilo Tessel Card Printer");
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].id, id);
  EXPECT_EQ(jobs[0].document, "Card 1");
  EXPECT_EQ(jobs[0].state, "queued");
  EXPECT_EQ(jobs[0].pages, 1u);
  EXPECT_EQ(jobs[0].size, data.size());
  std::vector<std::uint8_t> spooled;
  ASSERT_TRUE(host::SpoolBytes(id, &spooled));
  EXPECT_EQ(spooled, data);
  // Read back in pieces, the last one short, then nothing past the end.
  std::vector<std::uint8_t> pieces, piece;
  // For 5000 bytes this reads four pieces of 1024 and one of 904. The read at 5000 then succeeds
  // with an empty piece, which ends the loop; reaching the end is not an error.
  for (std::uint64_t at = 0; host::SpoolBytesAt(id, at, 1024, &piece) && !piece.empty(); at += piece.size()) {
    EXPECT_LE(piece.size(), 1024u);
    pieces.insert(pieces.end(), piece.begin(), piece.end());
  }
  EXPECT_EQ(pieces, data);
  ASSERT_TRUE(host::SpoolBytesAt(id, 4999, 1024, &piece));
  EXPECT_EQ(piece, std::vector<std::uint8_t>{data.back()});
  // 2^40 does not fit in 32 bits. Cut to its low half it would become offset 0 and return the
  // first bytes instead of none.
  ASSERT_TRUE(host::SpoolBytesAt(id, std::uint64_t{1} << 40, 1024, &piece));
  EXPECT_TRUE(piece.empty());
  EXPECT_TRUE(host::DeleteJob(id));
  EXPECT_TRUE(host::ListJobs().empty());
  // A deleted job gives false, unlike an offset past the end of an existing one, which gives true
  // and no bytes.
  EXPECT_FALSE(host::SpoolBytesAt(id, 0, 1024, &piece));
}

TEST_F(SpoolerTest, AJobDeletedWhileSpoolingRefusesMoreDataAndLeavesTheQueue) {
  HANDLE h = Open("Quilo Tessel Card Printer");
  std::u16string doc = u"doomed";
  DOC_INFO_1W info{doc.data(), nullptr, nullptr};
  DWORD id = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(id, 0u);
  // The document is still open on h. The deletion must reach that handle, so that its next write
  // fails as cancelled.
  EXPECT_TRUE(host::DeleteJob(id));
  std::uint8_t byte = 1;
  DWORD written = 0;
  SetLastError(0xDEAD);
  EXPECT_FALSE(WritePrinter(h, &byte, 1, &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  // Ending the document succeeds even though the job was cancelled, so the client can finish its
  // usual sequence; afterwards the job is gone from the queue.
  EXPECT_TRUE(EndDocPrinter(h));
  EXPECT_TRUE(host::ListJobs().empty());
  ClosePrinter(h);
}

struct Deleter {
  const char* name;
  bool anotherProcess;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const Deleter& c, std::ostream* os) { *os << c.name; }

// Uses WithParamInterface because SpoolerTest already brings the Test base; TestWithParam would
// add a second one.
class DeletedMidDocument : public SpoolerTest, public ::testing::WithParamInterface<Deleter> {};

// Pages in, the job is deleted: the client's next write and page end learn it, whoever deleted it.
TEST_P(DeletedMidDocument, TheNextWriteAndPageEndAreRefused) {
  HANDLE h = Open("Quilo Tessel Card Printer");
  std::u16string doc = u"doomed later";
  DOC_INFO_1W info{doc.data(), nullptr, nullptr};
  const DWORD id = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(id, 0u);
  auto page = Pattern(100);
  DWORD written = 0;
  for (int n = 0; n < 3; ++n) {
    ASSERT_TRUE(StartPagePrinter(h));
    ASSERT_TRUE(WritePrinter(h, page.data(), static_cast<DWORD>(page.size()), &written));
    ASSERT_TRUE(EndPagePrinter(h));
  }
  ASSERT_TRUE(StartPagePrinter(h));
  if (GetParam().anotherProcess) {
    // The job tool gets the same system root and the job's id, so the deletion reaches this
    // process only through what the root holds, not through shared memory.
    const std::string tool = std::string(JOB_TOOL_PATH) + " " + host::SystemRoot() + " delete " + std::to_string(id);
    ASSERT_EQ(std::system(tool.c_str()), 0);
  } else {
    ASSERT_TRUE(host::DeleteJob(id));
  }
  // Tried twice because the refusal must last: the cancelled state is not used up by the first
  // write that reports it.
  for (int attempt = 0; attempt < 2; ++attempt) {
    SetLastError(0xDEAD);
    EXPECT_FALSE(WritePrinter(h, page.data(), static_cast<DWORD>(page.size()), &written));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  }
  SetLastError(0xDEAD);
  // The fourth page was opened before the deletion, yet ending it is refused too. Only the end of
  // the document, below, still succeeds.
  EXPECT_FALSE(EndPagePrinter(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  EXPECT_TRUE(EndDocPrinter(h));
  EXPECT_TRUE(host::ListJobs().empty());
  ClosePrinter(h);
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DeletedMidDocument,
                         ::testing::Values(Deleter{"by_this_process", false}, Deleter{"by_another_process", true}),
                         [](const ::testing::TestParamInfo<Deleter>& info) { return std::string(info.param.name); });

TEST_F(SpoolerTest, PrintersAreAddedWithTheirPortsAndUsbPortsMustAnswer) {
  std::string error;
  // A USB port is refused when its device is a file. The same printer and port names are accepted
  // right after with sim:, so a refused add leaves nothing behind that would block them.
  EXPECT_FALSE(host::AddPrinter("Second", "USB002", "file:" + dir_ + "/x", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(host::AddPrinter("Second", "USB002", "sim:", &error)) << error;
  // Refused for the name alone, as the port is new: printer names differing only in case count as
  // the same.
  EXPECT_FALSE(host::AddPrinter("second", "USB003", "sim:", &error));
  // A name with path characters is accepted as a name; the directory check at the end shows that
  // it creates nothing beside the root.
  EXPECT_TRUE(host::AddPrinter("../escape", "USB004", "sim:", &error)) << error;
  auto names = host::ListPrinters();
  EXPECT_NE(std::find(names.begin(), names.end(), "Second"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "Quilo Tessel Card Printer"), names.end());
  // Whatever a name holds, the printer's folder stays inside the root.
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) EXPECT_EQ(entry.path().filename(), "root");
}

}  // namespace
