// The UI printer channel through the spooler and a monitor that answers from a table.
#include <cstring>

#include "host/debug_output.h"
#include "tests/ui/process_state_reset.h"
#include "tests/ui/ui_fixture.h"
#include "ui/channel/printer_channel.h"
#include "ui/channel/raw_job_sender.h"
#include "win/registry.h"

using cardprops::CommandRequest;
using cardprops::Request;
using cardprops::TextRequest;

namespace {

// Looks for a value named after the request under the printer's PrinterDriverData key. It passes
// no data buffer, so only the existence of the value is tested; a key that cannot be opened counts
// as no stored answer.
bool StoredAnswerExists(const std::u16string& printer, Request& request) {
  std::u16string path = u"System\\CurrentControlSet\\control\\Print\\Printers\\" + printer + u"\\PrinterDriverData";
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0;
  DWORD size = 0;
  bool exists = RegQueryValueExW(key, request.Name(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  return exists;
}

}  // namespace

class ChannelTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The channel printer and device name are set through free functions and not held by the
    // fixture, so they are reset before each test.
    cardprops::ResetProcessStateForTest();
  }
};

TEST_F(ChannelTest, TwoIdenticalRequestsBothReachTheMonitor) {
  stubmon::Answer("\x1bV\r", "Tessel 5600\x06");
  cardprops::SetChannelPrinter(printer_);
  for (int i = 0; i < 2; ++i) {
    Request request = CommandRequest("\x1bV\r");
    BYTE answer[64] = {};
    // A wrong count to begin with, so the answer's length has to be written by the call.
    DWORD count = 99;
    ASSERT_TRUE(cardprops::RequestFromPrinter(request, answer, sizeof(answer), &count));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(answer), count), "Tessel 5600\x06");
    // A successful request must leave no value behind in the registry; the second identical
    // request still has to reach the monitor, as the list of two below shows.
    EXPECT_FALSE(StoredAnswerExists(kPrinter16, request));
  }
  EXPECT_EQ(stubmon::Requests(), (std::vector<std::string>{"\x1bV\r", "\x1bV\r"}));
}

TEST_F(ChannelTest, CommandRequestsArriveAsTheirExactBytes) {
  cardprops::SetChannelPrinter(printer_);
  // The last literal is split because E would otherwise be read as another hex digit of the
  // escape.
  for (std::string command : {"\x1bV\r", "\x1b!V 20\r", "\x1b!RIBBON\r", "\x1b" "E 2\r"}) {
    Request request = CommandRequest(command);
    // At least three zero bytes follow the command.
    const auto* bytes = reinterpret_cast<const BYTE*>(request.name.data());
    // The name is made of 16-bit units, so its size is doubled to count bytes. The five bytes of
    // the last command plus three zeros need 8 bytes, or four units.
    ASSERT_GE(request.name.size() * 2, command.size() + 3);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(bytes[command.size() + i], 0);
    BYTE answer[16];
    DWORD count = 5;
    EXPECT_FALSE(cardprops::RequestFromPrinter(request, answer, sizeof(answer), &count));  // no answer known
    EXPECT_EQ(count, 0u);
  }
  EXPECT_EQ(stubmon::Requests(),
            (std::vector<std::string>{"\x1bV\r", "\x1b!V 20\r", "\x1b!RIBBON\r", "\x1b" "E 2\r"}));
}

TEST_F(ChannelTest, NamedRequestsFallBackToTheChannelHandle) {
  stubmon::Answer("\x1b!RIBLEN\r", "250\x06");
  cardprops::SetChannelPrinter(printer_);
  // Neither an empty name nor an unknown one leads to a printer, so both requests have to go out
  // through the channel printer set above.
  for (std::u16string name : {std::u16string(), std::u16string(u"No Such Printer")}) {
    cardprops::SetDevicePrinterName(name);
    Request request = CommandRequest("\x1b!RIBLEN\r");
    BYTE answer[16] = {1, 2, 3};
    DWORD count = 0;
    ASSERT_TRUE(cardprops::RequestFromNamedPrinter(request, answer, sizeof(answer), &count));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(answer), count), "250\x06");
    EXPECT_FALSE(StoredAnswerExists(kPrinter16, request));
  }
  EXPECT_EQ(stubmon::Requests().size(), 2u);
}

TEST_F(ChannelTest, NamedRequestsOpenTheDevicePrinter) {
  stubmon::Answer("\x1b!RIBLEN\r", "12\x06");
  cardprops::SetChannelPrinter(nullptr);  // only the name can reach the printer
  cardprops::SetDevicePrinterName(kPrinter16);
  Request request = CommandRequest("\x1b!RIBLEN\r");
  BYTE answer[16] = {};
  DWORD count = 0;
  ASSERT_TRUE(cardprops::RequestFromNamedPrinter(request, answer, sizeof(answer), &count));
  // The two digits and the closing 0x06 byte make three.
  EXPECT_EQ(count, 3u);
  // The printer opened by name serves this request alone and must not become the channel printer.
  EXPECT_EQ(cardprops::ChannelPrinter(), nullptr);
}

TEST_F(ChannelTest, FailedNamedRequestClearsTheAnswer) {
  cardprops::SetChannelPrinter(printer_);
  Request request = TextRequest(u"download:/nowhere");
  // Filled with nonzero bytes and a nonzero count, so the zeros checked below prove that the
  // failed call cleared both.
  BYTE answer[8] = {7, 7, 7};
  DWORD count = 3;
  EXPECT_FALSE(cardprops::RequestFromNamedPrinter(request, answer, sizeof(answer), &count));
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(answer[0], 0);
  // The length 1 cuts the literal to "d". A text request is sent as 16-bit units, and the high
  // byte of its first letter is zero, so the stub records nothing after that letter.
  EXPECT_EQ(stubmon::Requests(), (std::vector<std::string>{std::string("d\0o\0w\0n", 1)}));
}

TEST_F(ChannelTest, DevicePrinterNameIsCutTo255Characters) {
  cardprops::SetDevicePrinterName(std::u16string(400, u'x'));
  EXPECT_EQ(cardprops::DevicePrinterName().size(), 255u);
}

TEST_F(ChannelTest, SpecialJobsCarryTheirDocumentNameAndBytes) {
  ASSERT_TRUE(host::StartSpooler());
  std::string data = "\x1b+CH 5\r\x1bIH 30\r\x1bMO\r";
  // The first seven bytes are exactly the first command with its carriage return. The job is
  // passed in two pieces, and the file read below must hold them joined in order.
  ASSERT_TRUE(cardprops::SendSpecialJob(kPrinter16, cardprops::kHologramJob, {data.substr(0, 7), data.substr(7)}));
  // The job is printed after SendSpecialJob has returned, so the output file is read only once the
  // queue is empty.
  ASSERT_TRUE(host::WaitForQueueEmpty(kPrinter, 10000));
  EXPECT_EQ(stubmon::Documents(), (std::vector<std::string>{"VELDRIXHOLOGRAM"}));
  FILE* file = std::fopen((root_.path() + "/card-test.out").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  char buffer[256];
  std::size_t read = std::fread(buffer, 1, sizeof(buffer), file);
  std::fclose(file);
  EXPECT_EQ(std::string(buffer, read), data);
  // A printer name that cannot be found must make the sender report failure.
  EXPECT_FALSE(cardprops::SendSpecialJob(u"No Such Printer", cardprops::kToolJob, {data}));
}
