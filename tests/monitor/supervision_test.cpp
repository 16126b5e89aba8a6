// Printer errors: the message on its own thread, the poll of the port, clearing, cancelling, switching off.
#include <gtest/gtest.h>

#include <atomic>

#include "host/clock.h"
#include "monitor/messages.h"
#include "monitor/module_state.h"
#include "monitor/status_check.h"
#include "monitor/supervision.h"
#include "tests/monitor/monitor_fixture.h"
#include "win/spooler.h"
#include "win/user.h"

namespace monitortest {
namespace {

using cardmonitor::PortRecord;

// Fixture for the supervision tests. The status answer, the status byte and the reply to the
// message box are scripted first, because StatusCheck returns only once the error is settled: 1
// when the job goes on, 0 when it was cancelled.
class SupervisionTest : public MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    host::SetClockScale(1000);  // two threads wait on each other
  }
  // Sets the record's fields by hand instead of passing a print command through the port. The
  // printer handle is a made-up number.
  PortRecord* Job() {
    PortRecord* r = Open();
    Started(r);
    r->printer = reinterpret_cast<HANDLE>(0x1234);
    r->jobId = 9;
    r->jobBusy = 1;
    r->stream.lastClass = cardmonitor::kClassICommand;
    return r;
  }
  // Counts the logged waits of exactly 3000 ms, each comparison adding 1 or 0. A port with a poll
  // period of 1000 ms, such as LPT1:, would not be counted.
  std::size_t PollWaits() {
    std::size_t n = 0;
    for (const host::WaitRecord& w : host::WaitLog()) n += w.milliseconds == 3000;
    return n;
  }
};

TEST_F(SupervisionTest, OutOfCardsClearedAtThePrinterRemovesTheMessage) {
  PortRecord* r = Job();
  // The literal is split because a hex escape takes in every hex digit after it: the 0, the 4 and
  // 0x15 would become one character.
  Fake().statusAnswers.push_back("\x15" "04\x04");
  Fake().statusByte = 0x30;
  std::atomic<int> reads{0};
  Fake().onStatusRead = [&](FakeLowerPort& f) {
    // Cards loaded and the button pressed once the message is up and one poll period has passed.
    if (++reads == 3) {
      // Waiting for the box fixes the order: with 0x18 set too early the error could be gone
      // before a message is shown.
      user_.WaitForBoxes(1);
      f.statusByte = 0x18;
    }
  };
  user_.PushHold();
  EXPECT_EQ(cardmonitor::StatusCheck(r), 1);
  std::vector<host::MessageBoxRecord> boxes = user_.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.text, cardmonitor::LoadMonitorString(31));
  EXPECT_EQ(boxes[0].box.type,
            static_cast<UINT>(MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL | MB_SETFOREGROUND | MB_TOPMOST));
  EXPECT_TRUE(boxes[0].removed);
  EXPECT_FALSE(r->writeHold);
  EXPECT_FALSE(r->jobAborted);
  EXPECT_TRUE(Spooler().jobControls.empty());
  EXPECT_GE(PollWaits(), 1u);
}

TEST_F(SupervisionTest, OkPressedCancelsTheJobAndResetsTheUsbPrinter) {
  monitortest::ClockForAClosedMessage clock;
  PortRecord* r = Job();
  Fake().statusAnswers.push_back("\x15" "51\x04");
  Fake().statusByte = 0x30;
  user_.Push(IDOK);
  EXPECT_EQ(cardmonitor::StatusCheck(r), 0);
  std::vector<host::MessageBoxRecord> boxes = user_.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.text, cardmonitor::LoadMonitorString(9));
  EXPECT_FALSE(boxes[0].removed);
  EXPECT_TRUE(r->jobAborted);
  // The hold ends for a cancelled job too; jobAborted is what makes later writes succeed with
  // nothing sent.
  EXPECT_FALSE(r->writeHold);
  ASSERT_EQ(Spooler().jobControls.size(), 1u);
  EXPECT_EQ(Spooler().jobControls[0].command, static_cast<DWORD>(JOB_CONTROL_CANCEL));
  EXPECT_EQ(Fake().Writes().back(), "\x1bR\r");
}

TEST_F(SupervisionTest, PrinterSwitchedOffCancelsWithoutReset) {
  PortRecord* r = Job();
  Fake().statusAnswers.push_back("\x15" "04\x04");
  Fake().statusByte = 0x30;
  std::atomic<int> reads{0};
  Fake().onStatusRead = [&](FakeLowerPort& f) {
    if (++reads == 3) {
      user_.WaitForBoxes(1);
      // From the third read on the status cannot be read. The message goes without a button, as
      // for a cleared error, but the job is cancelled.
      f.statusReadable = false;
      f.statusByte = 0;
    }
  };
  user_.PushHold();
  EXPECT_EQ(cardmonitor::StatusCheck(r), 0);
  EXPECT_TRUE(r->jobAborted);
  ASSERT_EQ(Spooler().jobControls.size(), 1u);
  EXPECT_EQ(Spooler().jobControls[0].command, static_cast<DWORD>(JOB_CONTROL_CANCEL));
  EXPECT_EQ(Fake().CountWrites("\x1bR\r"), 0u);
  ASSERT_EQ(user_.BoxCount(), 1u);
  EXPECT_TRUE(user_.Boxes()[0].removed);
}

TEST_F(SupervisionTest, ErrorGoneBeforeTheSupervisionShowsNothing) {
  PortRecord* r = Job();
  Fake().statusAnswers.push_back("\x15" "04\x04");
  // The answer reports an error, yet the byte already reads 0x18, so no box reply needs scripting.
  Fake().statusByte = 0x18;
  EXPECT_EQ(cardmonitor::StatusCheck(r), 1);
  EXPECT_EQ(user_.BoxCount(), 0u);
  EXPECT_FALSE(r->writeHold);
}

TEST_F(SupervisionTest, OtherPortsPollEverySecondAndSendNoReset) {
  monitortest::ClockForAClosedMessage clock;
  PortRecord* r = Open(u"LPT1:");
  Started(r);
  r->printer = reinterpret_cast<HANDLE>(0x1234);
  EXPECT_EQ(cardmonitor::PollPeriodMs(r), 1000u);
  Fake().statusByte = 0x30;
  // Supervise is called without a StatusCheck before it, so the test sets the message number
  // itself and expects text 8 in the box.
  cardmonitor::SetErrorMessageId(8);
  user_.Push(IDOK);
  EXPECT_EQ(cardmonitor::Supervise(r), 0);
  EXPECT_FALSE(r->writeHold);
  EXPECT_EQ(Fake().CountWrites("\x1bR\r"), 0u);
  EXPECT_EQ(user_.Boxes()[0].box.text, cardmonitor::LoadMonitorString(8));
}

}  // namespace
}  // namespace monitortest
