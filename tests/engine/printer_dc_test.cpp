// CreateDCW on a spooler printer: the engine opens the printer, loads the rendering library its
// driver information names, and runs the spooler job beside the driver's document.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/driver_files.h"
#include "host/spooler.h"
#include "host/system_root.h"
#include "win/spooler.h"
#include "tests/engine/driver_fixture.h"

namespace enginetest {
namespace {

// Each test gets its own temporary directory, which holds the driver library folder, the system
// root and the printer's output file. The driver sources are settings shared beyond the test, so
// the old values are kept here and put back in TearDown.
class PrinterDcTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array; dir_
    // takes the finished name afterwards.
    char pattern[] = "/tmp/engine-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // The driver directory's rendering library is our recording driver.
    std::filesystem::create_directories(dir_ + "/lib");
    ASSERT_EQ(::symlink(TEST_DRIVER_PATH, (dir_ + "/lib/" + host::DriverFileName(host::DriverFile::RenderLibrary)).c_str()), 0);
    previousLibraries_ = host::DriverLibrarySource();
    previousData_ = host::DriverDataSource();
    // The library folder is replaced while the data folder is passed back unchanged.
    host::SetDriverSources(dir_ + "/lib", previousData_);
    host::SetSystemRoot(dir_ + "/root");
    ASSERT_TRUE(host::EnsureSystemRoot());
    host::PrinterSetup setup;
    setup.name = "Engine Test Printer";
    setup.port = "FILE_ENGINE";
    setup.deviceUri = "file:" + dir_ + "/out.bin";
    std::string error;
    ASSERT_TRUE(host::AddPrinter(setup, &error)) << error;
  }

  // The DC goes first, while the spooler its driver may still use is running. The directory is
  // removed after the spooler stops, through the overload that reports errors instead of throwing.
  void TearDown() override {
    if (hdc != nullptr) DeleteDC(hdc);
    hdc = nullptr;
    host::StopSpooler();
    host::SetSystemRoot("");
    host::SetDriverSources(previousLibraries_, previousData_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    DriverTest::TearDown();
  }

  std::string dir_;
  std::string previousLibraries_;
  std::string previousData_;
};

TEST_F(PrinterDcTest, PrintsThroughTheSpoolerJob) {
  hdc = CreateDCW(nullptr, u"Engine Test Printer", nullptr, nullptr);
  ASSERT_NE(hdc, nullptr) << GetLastError();
  EXPECT_NE(state->printer, nullptr);  // the spooler's handle, as hDriver
  EXPECT_EQ(state->deviceName, u"Engine Test Printer");
  // With this set, the driver's SendPage writes one text line per page to the printer handle.
  // StartDoc resets its page count and StartPage raises it, so two pages spool as "page 1" and
  // "page 2".
  state->writePages = true;
  DOCINFOW doc{sizeof(DOCINFOW), u"Card", nullptr, nullptr, 0};
  int job = StartDocW(hdc, &doc);
  ASSERT_GT(job, 0) << GetLastError();
  EXPECT_EQ(state->jobId, static_cast<DWORD>(job));
  ASSERT_GT(StartPage(hdc), 0);
  ASSERT_GT(EndPage(hdc), 0);
  ASSERT_GT(StartPage(hdc), 0);
  ASSERT_GT(EndPage(hdc), 0);
  ASSERT_GT(EndDoc(hdc), 0);
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(host::SpoolBytes(static_cast<DWORD>(job), &bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "page 1\npage 2\n");
  std::vector<host::JobEntry> jobs = host::ListJobs("Engine Test Printer");
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].document, "Card");
}

TEST_F(PrinterDcTest, WithoutSettingsTheDriverGetsThePrintersDefaultRecord) {
  std::u16string name = u"Engine Test Printer";
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(name.data(), &h, nullptr));
  // The driver's private bytes must directly follow the public record, because the test driver
  // copies dmSize + dmDriverExtra bytes in one run.
  struct {
    DEVMODEW dm;
    BYTE extra[8];
  } stored{};
  stored.dm.dmSize = sizeof(DEVMODEW);
  stored.dm.dmDriverExtra = sizeof stored.extra;
  stored.dm.dmCopies = 3;
  stored.extra[0] = 0x45;
  stored.extra[1] = 0x5A;
  DWORD needed = 0;
  // This first call has no buffer and serves to learn the size, so its result is not checked.
  GetPrinterW(h, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterW(h, 2, buffer.data(), needed, &needed));
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  // The other fields still point into buffer, so both buffer and stored must stay alive until
  // SetPrinterW returns.
  info->pDevMode = &stored.dm;
  ASSERT_TRUE(SetPrinterW(h, 2, buffer.data(), 0)) << GetLastError();
  ClosePrinter(h);

  hdc = CreateDCW(nullptr, name.c_str(), nullptr, nullptr);
  ASSERT_NE(hdc, nullptr) << GetLastError();
  // The size is asserted first so that memcmp cannot read past a shorter record.
  ASSERT_EQ(state->devmode.size(), sizeof stored);
  EXPECT_EQ(std::memcmp(state->devmode.data(), &stored, sizeof stored), 0);
}

TEST_F(PrinterDcTest, UnknownPrintersGiveNoDc) {
  // A marker value shows that the failing call itself set the error.
  SetLastError(12345);
  EXPECT_EQ(CreateDCW(nullptr, u"No Such Printer", nullptr, nullptr), nullptr);
  EXPECT_NE(GetLastError(), 12345u);
  EXPECT_EQ(CreateDCW(nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
}  // namespace enginetest
