#include <algorithm>

#include "platform/port/sim_access.h"
#include "tests/spooler/spooler_fixture.h"
#include "virtual_printer/printer.h"

namespace {

TEST_F(SpoolerTest, TheDefaultPrinterDespoolsThroughItsMonitorToTheVirtualPrinter) {
  ASSERT_TRUE(host::SetPrinterMonitor(host::DefaultPrinterName(), PASS_MONITOR_PATH));
  auto printer = port::InProcessPrinter();
  ASSERT_NE(printer, nullptr);
  host::SetDespoolChunk(5);
  passmon::State().maxTake = 3;
  HANDLE h = Open(host::DefaultPrinterName());
  const std::string stream = "\x1bV\r\x1b" "E 2\r\x1b" "V\r";
  DWORD id = Spool(h, "to the printer", std::vector<std::uint8_t>(stream.begin(), stream.end()));
  ClosePrinter(h);
  ASSERT_TRUE(host::StartSpooler());
  ASSERT_TRUE(host::WaitForJob(id, 20000));
  host::StopSpooler();
  auto transcript = printer->Transcript();
  EXPECT_EQ(std::count_if(transcript.begin(), transcript.end(), [](const std::string& line) {
              return line.rfind("V", 0) == 0;
            }),
            2)
      << ::testing::PrintToString(transcript);
  std::lock_guard<std::mutex> lock(passmon::State().mutex);
  EXPECT_EQ(passmon::State().record.startPrinters.at(0), host::DefaultPrinterName());
}

}  // namespace
