// The monitor in the whole print path: the spooler loads it, despools through it to the port monitor's sim:
// device, and the virtual printer answers.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/port.h"
#include "host/spooler.h"
#include "host/system_root.h"
#include "host/text.h"
#include "monitor/messages.h"
#include "scripted_user_scope.h"
#include "temp_system_root.h"
#include "tests/monitor/served_printer.h"
#include "tests/monitor/test_streams.h"
#include "virtual_printer/printer.h"
#include "virtual_printer/server.h"
#include "win/spooler.h"
#include "win/user.h"

#include <memory>
#include <thread>

namespace {

// A file that cannot be opened gives an empty string, so the caller's comparison fails with a
// readable difference. Binary mode leaves the "\r" line ends alone.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class MonitorIntegrationTest : public monitortest::ServedPrinterTest {
 protected:
  // Matches the text anywhere in a transcript line. A false result means something only once the
  // job has ended, so callers wait for it first.
  bool Sent(const std::string& command) {
    for (const std::string& line : device_->Transcript()) {
      if (line.find(command) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(MonitorIntegrationTest, CardPrintsWithItsWaitsAndTheRibbonFile) {
  // Must come before the job is spooled, so that the log holds the waits of this run only.
  host::ClearSleepLog();
  std::string stream = monitortest::Join(monitortest::YmckoCardPieces());
  DWORD job = Spool(stream);
  ASSERT_TRUE(host::StartSpooler());
  ASSERT_TRUE(host::WaitForJob(job, 60000));
  EXPECT_EQ(device_->CardsOut(), 1u);
  EXPECT_EQ(device_->Anomalies(), std::vector<std::string>{});
  EXPECT_EQ(user_.user().BoxCount(), 0u);
  EXPECT_EQ(ReadWhole(host::RootFolderPath(host::RootFolder::CommonDocuments) + "/qxRibmod.ini"),
            "Ribbon=2\rModel=Tessel 5600 V1.07 0iD\r");

  // The waits of the despool thread: one per command by its class, one per closed block.
  std::vector<DWORD> waits;
  // The test has no direct way to the thread's id, so it takes the thread that slept 3500 ms.
  // Waits of other threads are then left out of the comparison.
  DWORD despooler = 0;
  for (const host::SleepRecord& r : host::SleepLog()) {
    if (r.milliseconds == 3500) despooler = r.threadId;
  }
  for (const host::SleepRecord& r : host::SleepLog()) {
    if (r.threadId == despooler) waits.push_back(r.milliseconds);
  }
  // The parentheses matter: they make twelve elements of 30, where braces would make the two
  // elements 12 and 30.
  std::vector<DWORD> expected(12, 30);  // the job header and "\e$F\r"
  for (int panel = 0; panel < 3; ++panel) {
    expected.push_back(100);
    expected.push_back(3500);
  }
  // The tail after the three panels. With 12 + 6 + 7 entries, 25 waits are expected, in exactly
  // this order.
  for (DWORD w : {30u, 30u, 100u, 3500u, 30u, 3500u, 1000u}) expected.push_back(w);
  EXPECT_EQ(waits, expected);
}

TEST_F(MonitorIntegrationTest, OutOfCardsClearedByTheButtonLetsTheJobGoOn) {
  user_.user().PushHold();
  // The count of 0 cards brings the error up during the first card, and code 4 is the one reported
  // as "Out of Cards".
  device_->RaiseErrorAfterCards(4, 0);
  DWORD job = Spool(monitortest::Join(monitortest::YmckoCardPieces()));
  ASSERT_TRUE(host::StartSpooler());
  // The button may be pressed only when the message is up, otherwise the test would not show that
  // the press takes it down.
  ASSERT_TRUE(user_.user().WaitForBoxes(1, 30000));
  std::vector<host::MessageBoxRecord> boxes = user_.user().Boxes();
  EXPECT_EQ(boxes[0].box.caption, u"Quilo Tessel Printer Error");
  EXPECT_NE(boxes[0].box.text.find(u"Out of Cards"), std::u16string::npos);
  device_->PressButton();
  ASSERT_TRUE(host::WaitForJob(job, 60000));
  // Nobody answered the held box, so it was the monitor that removed it.
  EXPECT_TRUE(user_.user().Boxes()[0].removed);
  EXPECT_EQ(device_->CardsOut(), 1u);
}

TEST_F(MonitorIntegrationTest, OkPressedCancelsTheJobAndResetsThePrinter) {
  // The answer is queued before the spooler starts, since the box appears while the test is
  // blocked in WaitForJob.
  user_.user().Push(IDOK, 100);
  device_->RaiseErrorAfterCards(51, 0);
  DWORD job = Spool(monitortest::Join(monitortest::YmckoCardPieces()));
  ASSERT_TRUE(host::StartSpooler());
  ASSERT_TRUE(host::WaitForJob(job, 60000));
  ASSERT_EQ(user_.user().BoxCount(), 1u);
  EXPECT_NE(user_.user().Boxes()[0].box.text.find(u"Cover Open"), std::u16string::npos);
  EXPECT_FALSE(user_.user().Boxes()[0].removed);
  std::vector<std::string> transcript = device_->Transcript();
  ASSERT_FALSE(transcript.empty());
  // rfind with position 0 asks whether the line starts with "R ".
  EXPECT_EQ(transcript.back().rfind("R ", 0), 0u) << transcript.back();  // the reset comes last
  EXPECT_EQ(device_->CardsOut(), 0u);
}

TEST_F(MonitorIntegrationTest, PrinterSwitchedOffDuringTheMessageCancelsWithoutReset) {
  user_.user().PushHold();
  device_->RaiseErrorAfterCards(4, 0);
  DWORD job = Spool(monitortest::Join(monitortest::YmckoCardPieces()));
  ASSERT_TRUE(host::StartSpooler());
  ASSERT_TRUE(user_.user().WaitForBoxes(1, 30000));
  // Set only after the box is up, so the status is lost while the monitor waits for the error to
  // clear. The job must still end, with the box removed, no card out and no reset in the
  // transcript.
  device_->SetStatusUnreadable(true);
  ASSERT_TRUE(host::WaitForJob(job, 60000));
  EXPECT_TRUE(user_.user().Boxes()[0].removed);
  for (const std::string& line : device_->Transcript()) EXPECT_NE(line.rfind("R ", 0), 0u) << line;
  EXPECT_EQ(device_->CardsOut(), 0u);
}

TEST_F(MonitorIntegrationTest, LowRibbonAlertDoesNotHoldTheJob) {
  // The state is read, changed in one field and set back, so the printer's other values stay as
  // they were.
  vprinter::PrinterState state = device_->State();
  state.ribbonRemaining = 10;
  device_->SetState(state);
  user_.user().PushHold();
  DWORD job = Spool(monitortest::Join(monitortest::YmckoCardPieces()));
  ASSERT_TRUE(host::StartSpooler());
  // The box is held and never answered, so the job can finish only if the alert does not block it.
  ASSERT_TRUE(host::WaitForJob(job, 60000));
  EXPECT_EQ(device_->CardsOut(), 1u);
  ASSERT_EQ(user_.user().BoxCount(), 1u);
  EXPECT_EQ(user_.user().Boxes()[0].box.caption, u"Quilo Tessel Printer Information");
  EXPECT_TRUE(user_.user().Boxes()[0].removed);  // gone with the job's end
}

TEST_F(MonitorIntegrationTest, SpecialJobInLowerCaseAsksNoRemainingRibbon) {
  DWORD job = Spool("\x1bMO\r", u"veldrix tool job");
  ASSERT_TRUE(host::StartSpooler());
  ASSERT_TRUE(host::WaitForJob(job, 60000));
  // Finding "RIBBON" shows that the printer was asked about its ribbon at all, which gives the
  // missing "RIBLEN" its meaning.
  EXPECT_TRUE(Sent("RIBBON"));
  EXPECT_FALSE(Sent("RIBLEN"));
}

}  // namespace
