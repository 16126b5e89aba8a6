// Printer requests in the whole path: GetPrinterDataW on the spooler, the monitor it loads, the port
// monitor's in-process sim: device and the virtual printer behind it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/clock.h"
#include "host/spooler.h"
#include "host/system_root.h"
#include "host/text.h"
#include "scripted_user_scope.h"
#include "temp_system_root.h"
#include "tests/monitor/test_streams.h"
#include "virtual_printer/printer.h"
#include "win/errors.h"
#include "win/registry.h"
#include "win/spooler.h"
#include "win/user.h"

namespace {

// One request as the caller sees it: error is GetPrinterDataW's return value, and data is cut by
// the reported length, so zero bytes inside an answer are kept.
struct PrinterAnswer {
  DWORD error = 0;
  std::string data;
};

// Each test asks through a real printer handle, then compares the answer with the virtual
// printer's transcript and counters and with the scripted user's message boxes. The device is
// shared with the port, so an error raised on it meets the monitor's requests.
class RequestIntegrationTest : public testing::Test {
 protected:
  void SetUp() override {
    // Waits run on a scaled clock, yet the sleep log keeps the asked-for milliseconds, so tests
    // can look for 10000 without waiting ten seconds.
    host::SetClockScale(1000);
    ASSERT_TRUE(host::EnsureSystemRoot());
    ASSERT_TRUE(host::EnsureDefaultPrinter());  // USB001 on the in-process virtual printer
    name_ = host::DefaultPrinterName();
    device_ = vprinter::SharedPrinter(host::SystemRoot() + "/virtual-printer");
    std::u16string printer = host::Utf16(name_);
    ASSERT_TRUE(OpenPrinterW(printer.data(), &printer_, nullptr));
  }
  void TearDown() override {
    // Done first, because a failed ASSERT can leave a test while the client's restricted identity
    // is still set.
    host::SetClientIdentity(host::SpoolerIdentity());
    ClosePrinter(printer_);
    host::StopSpooler();
    host::SetClockScale(1);
  }

  // The answer of one request; the spooler's stored copy is removed, so the next one reaches the monitor.
  PrinterAnswer Ask(std::u16string name, DWORD size = 128) {
    name.push_back(0);
    name.push_back(0);
    std::vector<BYTE> data(size, 0x7F);
    DWORD needed = 0;
    DWORD type = REG_BINARY;
    PrinterAnswer answer;
    answer.error = GetPrinterDataW(printer_, name.data(), &type, data.data(), size, &needed);
    // The length comes from needed, not from a terminating zero: the single zero byte that ISREADY
    // gives during a job would otherwise be lost.
    answer.data.assign(reinterpret_cast<const char*>(data.data()), needed);
    Forget(name.c_str());
    return answer;
  }
  PrinterAnswer AskBytes(std::string bytes, DWORD size = 128) {
    // Pads to an even count with at least one zero byte. ESC V CR is three bytes and gets one,
    // giving the units 0x561B and 0x000D; a four-byte request gets two, and the loop below drops
    // the zero unit this makes.
    bytes.append(bytes.size() % 2 ? 1 : 2, '\0');
    std::u16string name(bytes.size() / 2, 0);
    for (std::size_t i = 0; i < name.size(); ++i) {
      // Low byte first, as the units lie in memory on a little-endian machine. The casts to
      // unsigned char keep a byte of 0x80 or more from spreading its sign into the high half.
      name[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                      static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    }
    while (!name.empty() && name.back() == 0) name.pop_back();
    return Ask(name, size);
  }
  void Forget(const char16_t* name) {
    std::u16string key = u"System\\CurrentControlSet\\control\\Print\\Printers\\" + host::Utf16(name_) +
                         u"\\PrinterDriverData";
    HKEY k = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) return;
    RegDeleteValueW(k, name);
    RegCloseKey(k);
  }
  std::string WriteFile(const std::string& name, const std::string& bytes, mode_t mode = 0644) {
    std::string path = root_.path() + "/" + name;
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before a request opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    chmod(path.c_str(), mode);
    return path;
  }
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Matches the beginning of a transcript line, which holds the command without its ESC. The whole
  // transcript is searched, so a command sent earlier in the test counts too.
  bool Sent(const std::string& command) {
    for (const std::string& line : device_->Transcript()) {
      if (line.rfind(command, 0) == 0) return true;
    }
    return false;
  }
  // Looks for one sleep of exactly this length, not for a sum; tests clear the log first so that
  // earlier waits do not count.
  static bool Slept(DWORD ms) {
    for (const host::SleepRecord& r : host::SleepLog()) {
      if (r.milliseconds == ms) return true;
    }
    return false;
  }

  testsupport::TempSystemRoot root_;
  testsupport::ScriptedUserScope user_;
  std::string name_;
  HANDLE printer_ = nullptr;
  std::shared_ptr<vprinter::VirtualPrinter> device_;
};

TEST_F(RequestIntegrationTest, ByteRequestArrivesAsItsBytesAndTheAnswerAsRead) {
  PrinterAnswer a = AskBytes("\x1bV\r");
  EXPECT_EQ(a.error, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(a.data, "Tessel 5600 V1.07 0iD\x06");
  ASSERT_FALSE(device_->Transcript().empty());
  EXPECT_TRUE(Sent("V"));
  EXPECT_EQ(device_->Anomalies(), std::vector<std::string>{});
}

TEST_F(RequestIntegrationTest, OutOfCardsAnswerBecomesItsStatusWord) {
  device_->RaiseError(4);
  // The literal is split because C is a hex digit and would be read as part of the escape before
  // it.
  PrinterAnswer a = AskBytes("\x1b" "CHECK_STATUS\r");
  EXPECT_EQ(a.error, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(a.data, "OUT OF CARD");
}

// ISREADY switches ready mode on, and from then CHECK_STATUS is answered from the port status:
// \x06 while no error stands, \x38 once one does. The transcript shows that the printer itself was
// not asked.
TEST_F(RequestIntegrationTest, ReadyModeAnswersCheckStatusFromThePortStatus) {
  EXPECT_EQ(AskBytes("\x1bISREADY\r").data, "\x01");
  EXPECT_EQ(AskBytes("\x1b" "CHECK_STATUS\r").data, "\x06");
  device_->RaiseError(51);
  EXPECT_EQ(AskBytes("\x1b" "CHECK_STATUS\r").data, "\x38");
  EXPECT_FALSE(Sent("CHECK_STATUS"));
  EXPECT_FALSE(Sent("E 2"));
}

TEST_F(RequestIntegrationTest, ResetIsAnsweredAckAfterTenSeconds) {
  host::ClearSleepLog();
  PrinterAnswer a = AskBytes("\x1bRESET\r");
  EXPECT_EQ(a.data, "\x06");
  ASSERT_FALSE(device_->Transcript().empty());
  EXPECT_EQ(device_->Transcript().back().rfind("RESET", 0), 0u);
  EXPECT_TRUE(Slept(10000));
}

TEST_F(RequestIntegrationTest, CommandFilePrintsThroughTheVirtualPrinter) {
  std::string path = WriteFile("cmds.txt", "MF\r\nMO\r\n");
  PrinterAnswer a = Ask(host::Utf16("sendcmds:" + path));
  EXPECT_EQ(a.error, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(a.data, "");
  EXPECT_TRUE(Sent("MF"));
  EXPECT_TRUE(Sent("MO"));
  EXPECT_EQ(device_->CardsOut(), 1u);
}

TEST_F(RequestIntegrationTest, PrinterErrorInACommandFileClearedByTheButtonGoesOn) {
  // Error 4 is armed to come with no card printed before it, so the first card of the command file
  // meets it.
  device_->RaiseErrorAfterCards(4, 0);
  // The held box gets no answer from the user; it stays until the monitor takes it down, which the
  // removed flag below confirms.
  user_.user().PushHold();
  // Ask blocks until the command file is done, so the button has to be pressed from a second
  // thread, and not before the box is up. The wait is bounded, so this thread ends even if no box
  // appears.
  std::thread button([this] {
    if (user_.user().WaitForBoxes(1, 30000)) device_->PressButton();
  });
  std::string path = WriteFile("cmds.txt", "MI\nMO\n");
  PrinterAnswer a = Ask(host::Utf16("sendcmds:" + path));
  // Joined before the first ASSERT: returning with the thread still joinable would end the
  // process.
  button.join();
  EXPECT_EQ(a.error, static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_EQ(user_.user().BoxCount(), 1u);
  EXPECT_NE(user_.user().Boxes()[0].box.text.find(u"Out of Cards"), std::u16string::npos);
  EXPECT_TRUE(user_.user().Boxes()[0].removed);
  EXPECT_EQ(device_->CardsOut(), 1u);
}

TEST_F(RequestIntegrationTest, RawFileOfAWholeCardPrintsIt) {
  device_->SetShortWrites(1000);
  std::string path = WriteFile("card.prn", monitortest::Join(monitortest::YmckoCardPieces()));
  EXPECT_EQ(Ask(host::Utf16("PrintFile:" + path)).error, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(device_->CardsOut(), 1u);
  EXPECT_EQ(device_->Anomalies(), std::vector<std::string>{});
}

TEST_F(RequestIntegrationTest, FirmwareIsTakenWholeThroughShortWrites) {
  std::string firmware(10000, '\0');
  // As 31 is odd, each full run of 256 bytes holds each value once, zero, ESC and CR among them,
  // so a transfer that treats the image as text or commands would spoil it.
  for (std::size_t i = 0; i < firmware.size(); ++i) firmware[i] = static_cast<char>(i * 31 + 7);
  device_->SetShortWrites(1000);
  host::ClearSleepLog();
  std::string path = WriteFile("fw.bin", firmware);
  EXPECT_EQ(Ask(host::Utf16("download:" + path)).error, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(device_->StandingError(), 0);  // the check byte matched
  EXPECT_EQ(device_->State().firmwareDownloads, 1u);
  EXPECT_EQ(device_->State().lastFirmwareSize, 10000u);
  EXPECT_TRUE(Slept(10000));
}

TEST_F(RequestIntegrationTest, CleaningDialogueToItsEnd) {
  for (int i = 0; i < 3; ++i) user_.user().Push(IDOK);
  PrinterAnswer a = AskBytes("\x1b" "CLEAN\r");
  EXPECT_EQ(a.data, "\x06");
  std::vector<host::MessageBoxRecord> boxes = user_.user().Boxes();
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0].box.text, u"Remove ribbon, then  close lid.\nThen press OK.\n");
  EXPECT_EQ(boxes[1].box.text, u"Remove cards from the feeder, then close cover.\nThen press OK.\n");
  EXPECT_EQ(boxes[2].box.text, u"Insert feeder  cleaning card, then close the cover.\nThen press OK.\n");
  EXPECT_EQ(boxes[3].box.text, u"Please remove feeder cleaning card, then close the cover.");
}

TEST_F(RequestIntegrationTest, CleaningCancelledResetsThePrinter) {
  user_.user().Push(IDOK);
  // Cancel at the second box stops the dialogue there; the printer is then reset, the reset is
  // waited out, and the caller still gets \x06.
  user_.user().Push(IDCANCEL);
  host::ClearSleepLog();
  PrinterAnswer a = AskBytes("\x1b" "CLEAN\r");
  EXPECT_EQ(a.data, "\x06");
  EXPECT_EQ(user_.user().BoxCount(), 2u);
  ASSERT_FALSE(device_->Transcript().empty());
  EXPECT_EQ(device_->Transcript().back().rfind("R", 0), 0u) << device_->Transcript().back();
  EXPECT_TRUE(Slept(10000));
}

// The printer moved to a file port: a printer command, a reset as much as a question, writes nothing and fails
// in words of its own; a cleaning writes its first step, hears nothing and ends as done without a message.
TEST_F(RequestIntegrationTest, OnAFilePortCommandsFailUnwrittenAndACleaningEndsAfterItsFirstStep) {
  const std::string out = root_.path() + "/port.out";
  std::ofstream(out, std::ios::binary) << "earlier job";
  ASSERT_TRUE(host::PrintToFile(name_, out));
  host::ClearSleepLog();

  for (const char* command : {"\x1bR\r", "\x1b!RIBBON\r"}) {
    PrinterAnswer answer = AskBytes(command);
    EXPECT_EQ(answer.error, static_cast<DWORD>(ERROR_NOT_SUPPORTED)) << command;
    EXPECT_EQ(answer.data, "") << command;
  }
  EXPECT_EQ(Contents(out), "earlier job");
  EXPECT_FALSE(Slept(10000));  // a reset that failed is not waited for

  PrinterAnswer cleaning = AskBytes("\x1b" "CLEAN\r");
  EXPECT_EQ(cleaning.error, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(cleaning.data, "\x06");
  // The first step and its status request are appended behind the earlier job; no second step
  // follows, since nothing can be read back from a file.
  EXPECT_EQ(Contents(out), "earlier job\x1b" "CLEAN\r\x1b" "E 2\r");
  EXPECT_EQ(user_.user().BoxCount(), 0u);
}

TEST_F(RequestIntegrationTest, RequestsDuringAJobAreRefusedButIsReadyAnswers) {
  // The job is made to stop at error 4 with its box held, which keeps the port occupied while the
  // requests below are tried.
  user_.user().PushHold();
  device_->RaiseErrorAfterCards(4, 0);
  HANDLE job = nullptr;
  std::u16string printer = host::Utf16(name_);
  ASSERT_TRUE(OpenPrinterW(printer.data(), &job, nullptr));
  std::u16string doc = u"Card";
  std::u16string type = u"RAW";
  DOC_INFO_1W info{doc.data(), nullptr, type.data()};
  DWORD id = StartDocPrinterW(job, 1, reinterpret_cast<BYTE*>(&info));
  ASSERT_NE(id, 0u);
  std::string stream = monitortest::Join(monitortest::YmckoCardPieces());
  DWORD written = 0;
  ASSERT_TRUE(WritePrinter(job, stream.data(), static_cast<DWORD>(stream.size()), &written));
  EndDocPrinter(job);
  ClosePrinter(job);
  ASSERT_TRUE(host::StartSpooler());
  ASSERT_TRUE(user_.user().WaitForBoxes(1, 30000));  // the job waits at its printer error

  std::string path = WriteFile("cmds.txt", "MO\n");
  EXPECT_EQ(Ask(host::Utf16("sendcmds:" + path)).error, static_cast<DWORD>(ERROR_BUSY));
  EXPECT_EQ(AskBytes("\x1b" "CLEAN\r").error, static_cast<DWORD>(ERROR_BUSY));
  EXPECT_EQ(AskBytes("\x1bV\r").error, static_cast<DWORD>(ERROR_BUSY));
  PrinterAnswer ready = AskBytes("\x1bISREADY\r");
  EXPECT_EQ(ready.error, static_cast<DWORD>(ERROR_SUCCESS));
  // One zero byte means not ready, against \x01 on an idle port; the call itself succeeds.
  EXPECT_EQ(ready.data, std::string(1, '\0'));

  device_->PressButton();
  ASSERT_TRUE(host::WaitForJob(id, 60000));
  // One card and one box: the refused MO and CLEAN left no trace on the device or the screen.
  EXPECT_EQ(device_->CardsOut(), 1u);
  EXPECT_EQ(user_.user().BoxCount(), 1u);
}

TEST_F(RequestIntegrationTest, FileTheClientMayNotReadIsRefused) {
  // Without the right to switch, the files would be opened as the test's own user, who owns them,
  // and the refusal could not be seen.
  if (!host::CanSwitchClientIdentity()) GTEST_SKIP() << "needs a process that may switch file-system identity";
  chmod(root_.path().c_str(), 0755);  // the test's own root: let the client reach the files in it
  // Both files hold the same bytes and differ in mode, so a different outcome comes from the
  // client's rights and not from the contents.
  std::string secret = WriteFile("secret.prn", "\x1bMF\r\x1bMO\r", 0600);
  std::string open = WriteFile("open.prn", "\x1bMF\r\x1bMO\r", 0644);
  host::SetClientIdentity(host::ClientIdentity{65534, 65534});

  PrinterAnswer refused = Ask(host::Utf16("PrintFile:" + secret));
  EXPECT_NE(refused.error, static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_EQ(user_.user().BoxCount(), 1u);
  EXPECT_EQ(user_.user().Boxes()[0].box.text,
            u"Error openning file.\n" + host::Utf16(secret) + u" Error : 5");
  EXPECT_FALSE(Sent("MF"));
  for (const char* prefix : {"sendcmds:", "download:"}) {
    EXPECT_NE(Ask(host::Utf16(prefix + secret)).error, static_cast<DWORD>(ERROR_SUCCESS)) << prefix;
  }
  EXPECT_EQ(user_.user().BoxCount(), 3u);
  EXPECT_EQ(device_->State().firmwareDownloads, 0u);

  // Still under the client's identity: a readable file prints, so it was the mode that refused the
  // other one.
  EXPECT_EQ(Ask(host::Utf16("PrintFile:" + open)).error, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(device_->CardsOut(), 1u);

  // The spooler's own client may read it.
  host::SetClientIdentity(host::SpoolerIdentity());
  EXPECT_EQ(Ask(host::Utf16("PrintFile:" + secret)).error, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(device_->CardsOut(), 2u);
}

}  // namespace
