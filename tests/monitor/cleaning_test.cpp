// The cleaning dialogue: prompts from the action bits, OK, Cancel, the end of cleaning and a silent printer.
#include <gtest/gtest.h>

#include "monitor/cleaning.h"
#include "monitor/messages.h"
#include "monitor/port_record.h"
#include "tests/monitor/monitor_fixture.h"
#include "tests/monitor/request_calls.h"
#include "win/user.h"

namespace monitortest {
namespace {

using cardmonitor::LoadMonitorString;
using cardmonitor::PortRecord;

// The literal is split after \x1b because a hex escape takes every hex digit that follows, and the
// C of CLEAN is one; the E of kStatus is too.
const std::string kClean = "\x1b" "CLEAN\r";
const std::string kStatus = "\x1b" "E 2\r";

class CleaningTest : public MonitorTest {
 protected:
  // An outSize of 64 holds each answer checked here; a smaller one shows how the answer is cut.
  RequestResult Clean(PortRecord* r, DWORD outSize = 64) { return CallByteRequest(table_, r, kClean, outSize); }
};

TEST_F(CleaningTest, PromptListsTheActionsInTheTablesOrder) {
  auto line = [](UINT id) { return LoadMonitorString(id) + u"\n"; };
  EXPECT_EQ(cardmonitor::CleaningPrompt(3), line(2307) + line(2306) + line(2311));
  EXPECT_EQ(cardmonitor::CleaningPrompt(31),
            line(2307) + line(2306) + line(2308) + line(2309) + line(2310) + line(2311));
  EXPECT_EQ(cardmonitor::CleaningPrompt(16), line(2310) + line(2311));
  // 32 lies above the five action bits (1 to 16), so just the closing line remains.
  EXPECT_EQ(cardmonitor::CleaningPrompt(32), line(2311));
  EXPECT_EQ(line(2307), u"Card in print path, Press OK to eject card and resume cleaning.\n");
}

TEST_F(CleaningTest, CardInPrintPathIsEjectedOnOkThenCleaningGoesOn) {
  PortRecord* r = Open();
  // The first status request gets action 3, framed by \x15 and \x04, and the one after the
  // repeated clean command gets \x06, which ends the dialogue.
  Fake().statusAnswers = {"\x15" "3\x04", "\x06"};
  user_.Push(IDOK);
  // Forgets the sleeps made while opening, so the check below sees those of the cleaning alone.
  ClearSleeps();
  RequestResult a = Clean(r);
  EXPECT_TRUE(a.result);
  EXPECT_EQ(a.returned, 1u);
  EXPECT_EQ(a.answer, "\x06");
  // Action 3 puts the eject command MO between OK and the second clean command; actions 1 and 16
  // in the tests below go on without it.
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
  // Both rounds of the dialogue share one document on the port.
  EXPECT_EQ(Fake().startDocs, 1);
  EXPECT_EQ(Fake().endDocs, 1);
}

TEST_F(CleaningTest, CancelResetsThePrinterAndAnswersAckAfterTenSeconds) {
  PortRecord* r = Open();
  Fake().statusAnswers = {"\x15" "1\x04", "\x15" "4\x04"};
  user_.Push(IDOK);
  user_.Push(IDCANCEL);
  ClearSleeps();
  // Starts from a nonzero value so that the 0 expected below must come from the cancel.
  r->readyMode = 1;
  RequestResult a = Clean(r);
  EXPECT_TRUE(a.result);
  EXPECT_EQ(a.answer, "\x06");
  std::vector<std::string> writes = Fake().Writes();
  EXPECT_EQ(writes, (std::vector<std::string>{kClean, kStatus, kClean, kStatus, "\x1bR\r"}));
  // OK on action 1 adds no sleep, so the ten seconds belong to the cancel alone.
  EXPECT_EQ(Sleeps(), std::vector<DWORD>{10000});
  EXPECT_EQ(r->readyMode, 0);
  EXPECT_EQ(user_.BoxCount(), 2u);
}

// A printer that says nothing, or nothing the dialogue knows, ends it as done: ACK, no message. A file never
// answers, so there the first step is all of it.
TEST_F(CleaningTest, EndsAsDoneWithoutAWordWhenThePrinterSaysNothingUseful) {
  // In order: silence, an unknown byte, a frame with no action bit set, a frame without digits,
  // and a port that is a file.
  struct Case {
    const char16_t* port;
    const char* answer;
  } cases[] = {{u"USB007", ""}, {u"USB007", "?"}, {u"USB007", "\x15" "0\x04"}, {u"USB007", "\x15\x04"},
               {u"FILE:", ""}};
  for (const Case& c : cases) {
    // Must come before Open, since the write and document counts are checked afresh for each case.
    ResetFake();
    user_.Clear();
    PortRecord* r = Open(c.port);
    Fake().statusAnswer = c.answer;
    RequestResult a = Clean(r);
    EXPECT_TRUE(a.result) << c.answer;
    EXPECT_EQ(a.answer, "\x06") << c.answer;
    EXPECT_EQ(user_.BoxCount(), 0u) << c.answer;
    EXPECT_EQ(Fake().Writes(), (std::vector<std::string>{kClean, kStatus})) << c.answer;
    EXPECT_EQ(Fake().endDocs, 1) << c.answer;
    table_.pfnClosePort(r);
    // The port was closed by hand just above, so its record must not stay in the list of open
    // ones.
    opened_.pop_back();
  }
}

TEST_F(CleaningTest, CleanCommandThatCannotBeWrittenAnswersCleanFailed) {
  PortRecord* r = Open();
  // 0 makes the very first write fail, so no status request is reached.
  Fake().writesBeforeFailure = 0;
  RequestResult a = Clean(r);
  EXPECT_TRUE(a.result);
  // 12 characters and the terminating zero; the explicit length keeps that zero in the expected
  // string.
  EXPECT_EQ(a.returned, 13u);
  EXPECT_EQ(a.answer, std::string("Clean Failed\0", 13));

  // With room for 5 bytes the text is cut to 4 characters, and the terminating zero still fits.
  RequestResult cut = Clean(r, 5);
  EXPECT_EQ(cut.returned, 5u);
  EXPECT_EQ(cut.answer, std::string("Clea\0", 5));
}

}  // namespace
}  // namespace monitortest
