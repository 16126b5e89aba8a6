/*
 * Runs jobs on the default printer, through a language monitor, to the virtual printer living in
 * the same process. One test spools before the spooler starts and forces partial writes; the other
 * starts the spooler first, because it checks what has happened by the time StartDocPrinterW
 * returns.
 */
#include <algorithm>
#include <filesystem>

#include "platform/port/sim_access.h"
#include "tests/spooler/spooler_fixture.h"
#include "virtual_printer/printer.h"

namespace {

TEST_F(SpoolerTest, TheDefaultPrinterDespoolsThroughItsMonitorToTheVirtualPrinter) {
  ASSERT_TRUE(host::SetPrinterMonitor(host::DefaultPrinterName(), PASS_MONITOR_PATH));
  auto printer = port::InProcessPrinter();
  ASSERT_NE(printer, nullptr);
  host::SetDespoolChunk(5);
  // At three bytes per WritePort the 11-byte stream needs at least four writes, so commands are
  // cut at places unrelated to their ends.
  passmon::State().maxTake = 3;
  HANDLE h = Open(host::DefaultPrinterName());
  // E is a hex digit, so its literal must be separate from the escape before it; V is not.
  const std::string stream = "\x1bV\r\x1b" "E 2\r\x1b" "V\r";
  DWORD id = Spool(h, "to the printer", std::vector<std::uint8_t>(stream.begin(), stream.end()));
  ClosePrinter(h);
  ASSERT_TRUE(host::StartSpooler());
  ASSERT_TRUE(host::WaitForJob(id, 20000));
  // Stopping comes before the transcript and record are read.
  host::StopSpooler();
  auto transcript = printer->Transcript();
  EXPECT_EQ(std::count_if(transcript.begin(), transcript.end(), [](const std::string& line) {
              return line.rfind("V", 0) == 0;
            }),
            2)
      << ::testing::PrintToString(transcript);
  std::lock_guard<std::mutex> lock(passmon::State().mutex);
  // at() throws on an empty list, so a job that never started fails the test.
  EXPECT_EQ(passmon::State().record.startPrinters.at(0), host::DefaultPrinterName());
}

// The fault this ordering exists for: on a fresh root the renderer's first page needs the ribbon file
// that the language monitor's job start writes.
std::string RibbonFile() {
  // Common documents are searched before common application data; an empty result means neither
  // has the file.
  for (const host::RootFolder folder : {host::RootFolder::CommonDocuments, host::RootFolder::CommonAppData}) {
    const std::string path = host::RootFolderPath(folder) + "/qxRibmod.ini";
    if (std::filesystem::exists(path)) return path;
  }
  return "";
}

TEST_F(SpoolerTest, OnAFreshRootTheRibbonFileIsWrittenBeforeStartDocPrinterReturns) {
  if (!std::filesystem::exists(host::DefaultMonitorPath())) GTEST_SKIP() << "the language monitor is not built";
  ASSERT_NE(port::InProcessPrinter(), nullptr);
  // Without this check, a file left from earlier could pass for one written by the job start.
  ASSERT_EQ(RibbonFile(), "");
  ASSERT_TRUE(host::StartSpooler());
  HANDLE h = Open(host::DefaultPrinterName());
  std::u16string doc = u"first document";
  std::u16string raw = u"RAW";
  DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
  const DWORD id = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(id, 0u) << GetLastError();
  const std::string path = RibbonFile();
  ASSERT_NE(path, "");
  const auto bytes = FileBytes(path);
  EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("Ribbon=2\r"), std::string::npos);  // YMCKO
  EXPECT_TRUE(EndDocPrinter(h));
  ClosePrinter(h);
  EXPECT_TRUE(host::WaitForJob(id, 20000));
}

}  // namespace
