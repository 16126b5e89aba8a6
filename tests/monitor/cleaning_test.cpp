// The cleaning dialogue: prompts from the action bits, OK, Cancel, the end of cleaning and a silent printer.
#include <gtest/gtest.h>

#include "monitor/cleaning.h"
#include "monitor/messages.h"
#include "monitor/port_record.h"
#include "monitor/service_requests.h"
#include "tests/monitor/monitor_fixture.h"
#include "tests/monitor/request_calls.h"
#include "win/errors.h"
#include "win/user.h"

namespace monitortest {
namespace {

using cardmonitor::LoadMonitorString;
using cardmonitor::PortRecord;

const std::string kClean = "\x1b" "CLEAN\r";
const std::string kStatus = "\x1b" "E 2\r";

class CleaningTest : public MonitorTest {
 protected:
  RequestResult Clean(PortRecord* r, DWORD outSize = 64) { return CallByteRequest(table_, r, kClean, outSize); }
};

TEST_F(CleaningTest, PromptListsTheActionsInTheTablesOrder) {
  auto line = [](UINT id) { return LoadMonitorString(id) + u"\n"; };
  EXPECT_EQ(cardmonitor::CleaningPrompt(3), line(2307) + line(2306) + line(2311));
  EXPECT_EQ(cardmonitor::CleaningPrompt(31),
            line(2307) + line(2306) + line(2308) + line(2309) + line(2310) + line(2311));
  EXPECT_EQ(cardmonitor::CleaningPrompt(16), line(2310) + line(2311));
  EXPECT_EQ(cardmonitor::CleaningPrompt(32), line(2311));
  EXPECT_EQ(line(2307), u"Card in print path, Press OK to eject card and resume cleaning.\n");
}

TEST_F(CleaningTest, CardInPrintPathIsEjectedOnOkThenCleaningGoesOn) {
  PortRecord* r = Open();
  Fake().statusAnswers = {"\x15" "3\x04", "\x06"};
  user_.Push(IDOK);
  ClearSleeps();
  RequestResult a = Clean(r);
  EXPECT_TRUE(a.result);
  EXPECT_EQ(a.returned, 1u);
  EXPECT_EQ(a.answer, "\x06");
  EXPECT_EQ(Fake().Writes(), (std::vector<std::string>{kClean, kStatus, "\x1bMO\r", kClean, kStatus}));
  EXPECT_EQ(Sleeps(), std::vector<DWORD>{1000});

  std::vector<host::MessageBoxRecord> boxes = user_.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].box.text, cardmonitor::CleaningPrompt(3));
  EXPECT_EQ(boxes[0].box.caption, u"Quilo Tessel Printer Error");
  EXPECT_EQ(boxes[0].box.type, static_cast<UINT>(MB_OKCANCEL | MB_ICONERROR | MB_TOPMOST));
  EXPECT_EQ(boxes[1].box.text, u"Please remove feeder cleaning card, then close the cover.");
  EXPECT_EQ(boxes[1].box.type, static_cast<UINT>(MB_OK | MB_ICONWARNING | MB_TOPMOST));
}

TEST_F(CleaningTest, FeederCardStepThenDone) {
  PortRecord* r = Open();
  Fake().statusAnswers = {"\x15" "16\x04", "\x06"};
  user_.Push(IDOK);
  RequestResult a = Clean(r);
  EXPECT_EQ(a.answer, "\x06");
  EXPECT_EQ(Fake().Writes(), (std::vector<std::string>{kClean, kStatus, kClean, kStatus}));
  ASSERT_EQ(user_.BoxCount(), 2u);
  EXPECT_EQ(user_.Boxes()[1].box.text, LoadMonitorString(2313));
  EXPECT_EQ(Fake().startDocs, 1);
  EXPECT_EQ(Fake().endDocs, 1);
}

TEST_F(CleaningTest, CancelResetsThePrinterAndAnswersAckAfterTenSeconds) {
  PortRecord* r = Open();
  Fake().statusAnswers = {"\x15" "1\x04", "\x15" "4\x04"};
  user_.Push(IDOK);
  user_.Push(IDCANCEL);
  ClearSleeps();
  r->readyMode = 1;
  RequestResult a = Clean(r);
  EXPECT_TRUE(a.result);
  EXPECT_EQ(a.answer, "\x06");
  std::vector<std::string> writes = Fake().Writes();
  EXPECT_EQ(writes, (std::vector<std::string>{kClean, kStatus, kClean, kStatus, "\x1bR\r"}));
  EXPECT_EQ(Sleeps(), std::vector<DWORD>{10000});
  EXPECT_EQ(r->readyMode, 0);
  EXPECT_EQ(user_.BoxCount(), 2u);
}

TEST_F(CleaningTest, EndsAsDoneWithoutAWordWhenThePrinterSaysNothingUseful) {
  for (const char* answer : {"?", "\x15" "0\x04", "\x15\x04"}) {
    ResetFake();
    user_.Clear();
    PortRecord* r = Open(u"USB007");
    Fake().statusAnswer = answer;
    RequestResult a = Clean(r);
    EXPECT_TRUE(a.result);
    EXPECT_EQ(a.answer, "\x06");
    EXPECT_EQ(user_.BoxCount(), 0u);
    EXPECT_EQ(Fake().Writes(), (std::vector<std::string>{kClean, kStatus}));
    table_.pfnClosePort(r);
    opened_.pop_back();
  }
}

// No answer after a cleaning step says nothing of how the cleaning went: the request fails with the reading's
// reason (a silent printer, or a file that never answers) instead of answering ACK, and shows nothing.
TEST_F(CleaningTest, NoAnswerFailsTheRequestInsteadOfFinishingTheCleaning) {
  struct Case {
    const char16_t* port;
    DWORD error;
  } cases[] = {{u"USB007", ERROR_TIMEOUT}, {u"FILE:", cardmonitor::kFileAnswersNothing}};
  for (const Case& c : cases) {
    ResetFake();
    user_.Clear();
    PortRecord* r = Open(c.port);
    Fake().statusAnswer.clear();
    RequestResult a = Clean(r);
    EXPECT_FALSE(a.result);
    EXPECT_EQ(a.error, c.error);
    EXPECT_EQ(a.returned, 0u);
    EXPECT_EQ(user_.BoxCount(), 0u);
    EXPECT_EQ(Fake().Writes(), (std::vector<std::string>{kClean, kStatus}));
    EXPECT_EQ(Fake().endDocs, 1);
    table_.pfnClosePort(r);
    opened_.pop_back();
  }
}

TEST_F(CleaningTest, CleanCommandThatCannotBeWrittenAnswersCleanFailed) {
  PortRecord* r = Open();
  Fake().writesBeforeFailure = 0;
  RequestResult a = Clean(r);
  EXPECT_TRUE(a.result);
  EXPECT_EQ(a.returned, 13u);
  EXPECT_EQ(a.answer, std::string("Clean Failed\0", 13));

  RequestResult cut = Clean(r, 5);
  EXPECT_EQ(cut.returned, 5u);
  EXPECT_EQ(cut.answer, std::string("Clea\0", 5));
}

}  // namespace
}  // namespace monitortest
