// Requests through GetPrinterDataFromPort: every row of the request table, the local answers, ready mode,
// the lower port's opening and closing, refusals during a job and the answers that come back.
#include <gtest/gtest.h>

#include <numeric>

#include "monitor/port_record.h"
#include "monitor/service_requests.h"
#include "tests/monitor/monitor_fixture.h"
#include "tests/monitor/request_calls.h"
#include "win/errors.h"
#include "win/monitor.h"

namespace monitortest {
namespace {

using cardmonitor::PortRecord;

// Calls the monitor's function table directly on a port record opened over a fake lower port, so a
// test can set the record's flags itself and compare what was written, slept, started and ended.
class ServiceRequestTest : public MonitorTest {
 protected:
  // The request goes over as raw bytes, where Text sends a UTF-16 name; a nonzero code makes it a
  // control request instead.
  RequestResult Bytes(PortRecord* r, const std::string& request, DWORD outSize = 64, DWORD code = 0) {
    return CallByteRequest(table_, r, request, outSize, code);
  }
  RequestResult Text(PortRecord* r, const std::u16string& request, DWORD outSize = 64) {
    return CallRequest(table_, r, request, outSize);
  }
  // A job holding the port, as after its start.
  static void JobRunning(PortRecord* r) {
    r->flags |= cardmonitor::kJobActive | cardmonitor::kPortStarted;
    r->jobBusy = 1;
  }
  // kPortStarted stays set, so a request made after this still finds the port started.
  static void JobEnded(PortRecord* r) {
    r->flags &= ~cardmonitor::kJobActive;
    r->jobBusy = 0;
    r->jobDataSeen = FALSE;
  }
  DWORD SleptMs() {
    std::vector<DWORD> s = Sleeps();
    return std::accumulate(s.begin(), s.end(), 0u);
  }
};

TEST_F(ServiceRequestTest, FixedReadinessAnswersSendNothing) {
  PortRecord* r = Open();
  for (const char* request : {"\x1bISHIDREADY\r", "\x1bHIDDONE\r"}) {
    RequestResult a = Bytes(r, request);
    EXPECT_TRUE(a.result) << request;
    EXPECT_EQ(a.returned, 1u);
    EXPECT_EQ(a.buffer.substr(0, 2), std::string("\x01\x00", 2));  // stored as a 16-bit value
  }
  EXPECT_TRUE(Fake().Writes().empty());
  EXPECT_EQ(Fake().startDocs, 0);
}

TEST_F(ServiceRequestTest, HidDoneFollowedByOtherBytesIsAPrinterCommand) {
  PortRecord* r = Open();
  // The fixed answer needs the exact request; with one byte more the whole string goes to the
  // printer.
  RequestResult a = Bytes(r, "\x1bHIDDONE\rX");
  EXPECT_TRUE(a.result);
  EXPECT_EQ(Fake().Writes().front(), "\x1bHIDDONE\rX");
}

TEST_F(ServiceRequestTest, NonzeroControlCodeGoesToThePortMonitorUnchanged) {
  PortRecord* r = Open();
  Fake().statusByte = 0x30;
  // The request is empty here: a control code alone decides where the call goes, and the status
  // byte comes back uninterpreted.
  RequestResult a = Bytes(r, "", 4, IOCTL_USBPRINT_GET_LPT_STATUS);
  EXPECT_TRUE(a.result);
  EXPECT_EQ(a.returned, 1u);
  EXPECT_EQ(a.answer, "\x30");
  EXPECT_EQ(Fake().controlCodes, std::vector<DWORD>{IOCTL_USBPRINT_GET_LPT_STATUS});
}

TEST_F(ServiceRequestTest, RequestOpensAndClosesTheLowerPortWhenNoJobOwnsIt) {
  PortRecord* r = Open();
  Fake().answers["\x1bV\r"] = "Tessel\x06";
  EXPECT_TRUE(Bytes(r, "\x1bV\r").result);
  EXPECT_EQ(Fake().startDocs, 1);
  EXPECT_EQ(Fake().endDocs, 1);
  // One revert is paired with one impersonation of the client's token, and the record drops the
  // token afterwards, so the calling thread leaves with its client's identity.
  EXPECT_EQ(Spooler().reverts, 1);
  EXPECT_EQ(Spooler().impersonations, std::vector<HANDLE>{FakeToken()});
  EXPECT_EQ(r->clientToken, nullptr);

  JobRunning(r);
  r->flags &= ~cardmonitor::kJobActive;  // job start asking its questions: the job's port is used as it is
  EXPECT_TRUE(Bytes(r, "\x1bV\r").result);
  // Both counts stay at 1: the request neither opened the port a second time nor closed it under
  // the job.
  EXPECT_EQ(Fake().startDocs, 1);
  EXPECT_EQ(Fake().endDocs, 1);
}

TEST_F(ServiceRequestTest, IsReadyDuringAJobAndAfterIt) {
  PortRecord* r = Open();
  JobRunning(r);
  RequestResult during = Bytes(r, "\x1bISREADY\r");
  EXPECT_TRUE(during.result);
  EXPECT_EQ(during.returned, 1u);
  EXPECT_EQ(during.buffer.substr(0, 2), std::string("\0\0", 2));
  // Asking is enough to enter ready mode, even when the answer is not ready; the refused V below
  // leaves it again.
  EXPECT_EQ(r->readyMode, 1);

  RequestResult other = Bytes(r, "\x1bV\r");
  EXPECT_FALSE(other.result);
  EXPECT_EQ(other.error, static_cast<DWORD>(ERROR_BUSY));
  EXPECT_EQ(r->readyMode, 0);
  EXPECT_TRUE(Fake().Writes().empty());

  JobEnded(r);
  RequestResult after = Bytes(r, "\x1bISREADY\r");
  EXPECT_TRUE(after.result);
  EXPECT_EQ(after.buffer.substr(0, 2), std::string("\x01\x00", 2));
}

TEST_F(ServiceRequestTest, CheckStatusInReadyModeAnswersFromThePortStatus) {
  PortRecord* r = Open();
  ASSERT_TRUE(Bytes(r, "\x1bISREADY\r").result);
  RequestResult ready = Bytes(r, "\x1b" "CHECK_STATUS\r");
  EXPECT_TRUE(ready.result);
  EXPECT_EQ(ready.returned, 1u);
  EXPECT_EQ(ready.answer, "\x06");
  EXPECT_EQ(ready.error, kDummyError);

  // The select bit is set but the not-error bit 0x08 is not, unlike in the ready value 0x18.
  Fake().statusByte = 0x10;  // cover open: an error stands
  RequestResult open = Bytes(r, "\x1b" "CHECK_STATUS\r");
  EXPECT_TRUE(open.result);
  EXPECT_EQ(open.answer, "\x38");
  // The call succeeds with \x38 as its answer and yet sets an error code, unlike the ready case,
  // which leaves kDummyError in place.
  EXPECT_EQ(open.error, static_cast<DWORD>(ERROR_INVALID_PRINTER_STATE));
  EXPECT_TRUE(Fake().Writes().empty());
}

TEST_F(ServiceRequestTest, CheckStatusOutOfReadyModeAsksThePrinter) {
  PortRecord* r = Open();
  // NAK, two digits, EOT: the code 51 is looked up and its word is returned instead of these
  // bytes. The literal is split because the hex escape would take in the digits.
  Fake().statusAnswer = "\x15" "51\x04";
  RequestResult a = Bytes(r, "\x1b" "CHECK_STATUS\r");
  EXPECT_TRUE(a.result);
  EXPECT_EQ(Fake().Writes(), (std::vector<std::string>{"\x1b" "CHECK_STATUS\r", "\x1b" "E 2\r"}));
  EXPECT_EQ(a.answer, "COVER OPEN");
}

TEST_F(ServiceRequestTest, ClearingEventsOfReadyMode) {
  PortRecord* r = Open();
  struct Case {
    const char* request;
    bool cleared;
  } cases[] = {{"\x1bMS 2\r", true}, {"\x1bMO\r", true}, {"\x1bV\r", false}, {"\x1bR\r", true}};
  for (const Case& c : cases) {
    // Entered anew each round, as the case before may have left it; V is the one command here that
    // keeps the mode.
    ASSERT_TRUE(Bytes(r, "\x1bISREADY\r").result);
    Bytes(r, c.request);
    EXPECT_EQ(r->readyMode == 0, c.cleared) << c.request;
  }
}

TEST_F(ServiceRequestTest, ModelAnswerIsReturnedAsRead) {
  PortRecord* r = Open();
  Fake().answers["\x1bV\r"] = "Tessel 5600 V1.07\x06";
  RequestResult a = Bytes(r, "\x1bV\r");
  EXPECT_TRUE(a.result);
  EXPECT_EQ(a.answer, "Tessel 5600 V1.07\x06");
  // 17 characters and the closing \x06, which is counted as part of the answer.
  EXPECT_EQ(a.returned, 18u);
  EXPECT_EQ(Fake().Writes(), (std::vector<std::string>{"\x1bV\r", "\x1b" "E 2\r"}));
}

// A word is cut to outSize - 1 characters so that its zero fits. The 18 characters of the
// unknown-code word are whole at 19 and lose the last at 18; at 5, OUT OF CARD becomes OUT and a
// blank. The returned count leaves the zero out.
TEST_F(ServiceRequestTest, ErrorAnswersBecomeStatusWordsCutToTheBuffer) {
  struct Case {
    std::string answer;
    DWORD outSize;
    std::string word;
  } cases[] = {
      {"\x15" "04\x04", 64, "OUT OF CARD"},
      {"\x15" "41\x04", 64, "ENCODING ERROR"},
      {"\x15" "99\x04", 64, "Unknown Error Code"},
      {"\x15" "04\x04", 5, "OUT "},
      {"\x15" "99\x04", 19, "Unknown Error Code"},
      {"\x15" "99\x04", 18, "Unknown Error Cod"},
  };
  for (const Case& c : cases) {
    ResetFake();
    PortRecord* r = Open(u"USB002");
    Fake().statusAnswer = c.answer;
    RequestResult a = Bytes(r, "\x1b" "&L1\r", c.outSize);
    EXPECT_TRUE(a.result);
    EXPECT_EQ(a.answer, c.word);
    EXPECT_EQ(a.returned, c.word.size());
    EXPECT_EQ(a.buffer[c.word.size()], '\0');  // the terminating zero fits, always
    // Closed here by hand, so the record also has to leave opened_, which would otherwise hold a
    // closed port.
    table_.pfnClosePort(r);
    opened_.pop_back();
  }
}

TEST_F(ServiceRequestTest, ResetLikeRequestsAreWrittenAloneAndAnsweredAckAfterTenSeconds) {
  PortRecord* r = Open();
  // CLEAN with an argument counts as reset-like; the bare CLEAN is the one that starts the
  // dialogue.
  for (const char* request : {"\x1bR\r", "\x1bRESET\r", "\x1b" "CLEAN 3\r"}) {
    Fake().writes.clear();
    ClearSleeps();
    r->readyMode = 1;
    RequestResult a = Bytes(r, request);
    EXPECT_TRUE(a.result) << request;
    EXPECT_EQ(Fake().Writes(), std::vector<std::string>{request});  // no "\eE 2\r"
    EXPECT_EQ(a.returned, 1u);
    EXPECT_EQ(a.answer, "\x06");
    EXPECT_EQ(Sleeps(), std::vector<DWORD>{10000});
    EXPECT_EQ(r->readyMode, 0);
  }
}

// Off USB a printer command writes nothing and only reads what the port has to say. A file says nothing: every
// command, the reset-like ones too, fails at once with the file's reason, is not answered ACK and waits for
// nothing; another port's answer is taken as read, and a reset-like one is answered ACK after its wait.
TEST_F(ServiceRequestTest, OffUsbPrinterCommandsWriteNothingAndOnlyRead) {
  struct Case {
    const char16_t* port;
    const char* request;
    const char* pending;  // what the port has to say; empty: nothing
    BOOL result;
    DWORD error;
    std::string answer;
    std::vector<DWORD> sleeps;
  } cases[] = {
      {u"FILE:", "\x1bR\r", "", FALSE, cardmonitor::kFileAnswersNothing, "", {}},
      {u"FILE:", "\x1bRESET\r", "", FALSE, cardmonitor::kFileAnswersNothing, "", {}},
      {u"FILE:", "\x1b" "CLEAN 3\r", "", FALSE, cardmonitor::kFileAnswersNothing, "", {}},
      {u"FILE:", "\x1bV\r", "", FALSE, cardmonitor::kFileAnswersNothing, "", {}},
      {u"FILE:", "\x1b" "CHECK_STATUS\r", "", FALSE, cardmonitor::kFileAnswersNothing, "", {}},
      {u"FILE:", "\x1bMO\r", "", FALSE, cardmonitor::kFileAnswersNothing, "", {}},
      {u"LPT1:", "\x1bR\r", "\x06", TRUE, kDummyError, "\x06", {10000}},
      {u"LPT1:", "\x1bV\r", "M\x06", TRUE, kDummyError, "M\x06", {}},
  };
  for (const Case& c : cases) {
    ResetFake();
    PortRecord* r = Open(c.port);
    // An empty string would itself be a queued read, so nothing is pushed for a silent port.
    if (*c.pending != 0) Fake().reads.push_back(c.pending);
    ClearSleeps();
    RequestResult a = Bytes(r, c.request);
    EXPECT_EQ(a.result, c.result) << c.request;
    EXPECT_EQ(a.error, c.error) << c.request;
    EXPECT_EQ(a.answer, c.answer) << c.request;
    EXPECT_EQ(Sleeps(), c.sleeps) << c.request;
    EXPECT_TRUE(Fake().Writes().empty()) << c.request;
    // Compared with each other, not with a number: whether or not the port was opened, it must not
    // be left open.
    EXPECT_EQ(Fake().endDocs, Fake().startDocs) << c.request;
    table_.pfnClosePort(r);
    opened_.pop_back();
  }
}

TEST_F(ServiceRequestTest, SilentPrinterFailsTheRequestAfterItsTimeOut) {
  PortRecord* r = Open();
  // Takes away the fake's standing reply, so neither V nor the status request gets an answer.
  Fake().statusAnswer.clear();
  RequestResult a = Bytes(r, "\x1bV\r");
  EXPECT_FALSE(a.result);
  EXPECT_EQ(a.error, static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_EQ(a.returned, 0u);
  EXPECT_GE(SleptMs(), cardmonitor::kSilentPrinterMs);
  // The 200 ms leave room for the last polling steps beyond the limit.
  EXPECT_LT(SleptMs(), cardmonitor::kSilentPrinterMs + 200);
  EXPECT_EQ(Fake().endDocs, 1);  // the port is given back all the same
}

TEST_F(ServiceRequestTest, InterruptedReadsAreRepeatedTwiceAtMost) {
  PortRecord* r = Open();
  Fake().answers["\x1bV\r"] = "M\x06";
  // Two aborted reads leave the third to succeed; with three queued below, the third fails as well
  // and the request gives up.
  Fake().readErrors = {ERROR_OPERATION_ABORTED, ERROR_OPERATION_ABORTED};
  EXPECT_EQ(Bytes(r, "\x1bV\r").answer, "M\x06");

  // Drops what the first request may have left unread, so that it cannot answer the second.
  Fake().reads.clear();
  Fake().readErrors = {ERROR_OPERATION_ABORTED, ERROR_OPERATION_ABORTED, ERROR_OPERATION_ABORTED};
  EXPECT_FALSE(Bytes(r, "\x1bV\r").result);
}

TEST_F(ServiceRequestTest, FailedRequestWhileAJobIsActiveClearsReadyMode) {
  PortRecord* r = Open();
  JobRunning(r);
  // ERROR_BUSY here, not a file error, shows that the refusal comes before the file is looked at;
  // /x need not exist.
  for (const std::u16string& request : {std::u16string(u"sendcmds:/x"), std::u16string(u"PrintFile:/x"),
                                        std::u16string(u"download:/x")}) {
    r->readyMode = 1;
    RequestResult a = Text(r, request);
    EXPECT_FALSE(a.result);
    EXPECT_EQ(a.error, static_cast<DWORD>(ERROR_BUSY));
    EXPECT_EQ(r->readyMode, 0);
  }
  RequestResult clean = Bytes(r, "\x1b" "CLEAN\r");
  EXPECT_FALSE(clean.result);
  EXPECT_EQ(clean.error, static_cast<DWORD>(ERROR_BUSY));
  EXPECT_TRUE(Fake().Writes().empty());
  // The refusal comes before the cleaning's first box.
  EXPECT_EQ(user_.BoxCount(), 0u);
}

TEST_F(ServiceRequestTest, AnythingElseIsTrueWithoutAnswer) {
  PortRecord* r = Open();
  RequestResult a = Text(r, u"SomeValue");
  EXPECT_TRUE(a.result);
  // A name that matches no request form is a success with zero bytes, not an error.
  EXPECT_EQ(a.returned, 0u);
  EXPECT_TRUE(Fake().Writes().empty());
}

}  // namespace
}  // namespace monitortest
