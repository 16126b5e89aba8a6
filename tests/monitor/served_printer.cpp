/*
 * Puts a printer served over a unix socket behind USB001 for each test. SetUp has the listener and
 * its serving thread running before it binds the port, so the port has something to connect to.
 * Jobs from Spool then travel through the spooler to that device, which the tests inspect
 * directly. TearDown takes this apart from the spooler down to the serving thread.
 */
#include "tests/monitor/served_printer.h"

#include "host/clock.h"
#include "host/port.h"
#include "host/spooler.h"
#include "host/system_root.h"
#include "host/text.h"
#include "win/spooler.h"

namespace monitortest {

void ServedPrinterTest::SetUp() {
  host::SetClockScale(1000);  // the message thread and the supervision wait on each other
  ASSERT_TRUE(host::EnsureSystemRoot());
  ASSERT_TRUE(host::EnsureDefaultPrinter());
  printerName_ = host::DefaultPrinterName();
  printer_ = host::Utf16(printerName_);
  vprinter::PrinterOptions options;
  options.stateDir = root_.path() + "/test-printer";
  options.persist = false;
  options.writeCardFiles = false;
  options.now = [] { return host::PlatformTimeMs(); };
  device_ = std::make_shared<vprinter::VirtualPrinter>(options);
  server_ = std::make_unique<vprinter::SocketServer>(device_);
  std::string error;
  const std::string socket = root_.path() + "/printer.sock";
  ASSERT_TRUE(server_->Listen(socket, &error)) << error;
  serving_ = std::thread([this] { server_->Run(); });
  ASSERT_TRUE(host::BindPort("USB001", "sim:unix:" + socket, &error)) << error;
}

void ServedPrinterTest::TearDown() {
  // A box still held would keep the monitor's thread waiting while the spooler tries to stop.
  user_.user().ReleaseAll();
  host::StopSpooler();
  // Ends Run, without which the join below would not return.
  server_->Stop();
  if (serving_.joinable()) serving_.join();
  host::SetClockScale(1);
}

DWORD ServedPrinterTest::Spool(const std::string& bytes, const char16_t* document) {
  HANDLE printer = nullptr;
  EXPECT_TRUE(OpenPrinterW(printer_.data(), &printer, nullptr));
  std::u16string doc = document;
  std::u16string type = u"RAW";
  DOC_INFO_1W info{doc.data(), nullptr, type.data()};
  DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&info));
  EXPECT_NE(job, 0u);
  StartPagePrinter(printer);
  DWORD written = 0;
  // WritePrinter takes a non-const pointer, so it gets a copy.
  std::string copy = bytes;
  EXPECT_TRUE(WritePrinter(printer, copy.data(), static_cast<DWORD>(copy.size()), &written));
  EndPagePrinter(printer);
  EndDocPrinter(printer);
  ClosePrinter(printer);
  return job;
}

}  // namespace monitortest
