// Job start (readiness, ribbon questions, ribbon file, low-ribbon alert) and job end (cancel flush, offline).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/clock.h"
#include "host/system_root.h"
#include "monitor/cancel_flush.h"
#include "monitor/job_control.h"
#include "monitor/messages.h"
#include "monitor/ribbon_file.h"
#include "tests/monitor/monitor_fixture.h"
#include "tests/monitor/test_streams.h"
#include "common/printer_commands.h"
#include "win/errors.h"
#include "win/last_error.h"
#include "win/monitor.h"
#include "win/spooler.h"
#include "win/user.h"

namespace monitortest {
namespace {

using cardmonitor::PortRecord;
// The literal is split because E is a hex digit: written in one piece, the \x1b escape would
// swallow it.
const std::string kE2 = "\x1b" "E 2\r";

// A missing file reads as an empty string, so an empty result stands for both no file and an empty
// one. Binary mode keeps the lone carriage returns that end the ribbon file's lines.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class JobControlTest : public MonitorTest {
 protected:
  // The base set-up resets the fake lower port, so the answers are put in after it. They describe
  // a counted ribbon (2) with 150 left, which raises no message; a test overrides or erases single
  // answers before it calls Start.
  void SetUp() override {
    MonitorTest::SetUp();
    Fake().answers["\x1b!RIBBON\r"] = "2 \x06";
    Fake().answers["\x1bV\r"] = "QT-100 1.23\x06";
    Fake().answers["\x1b!RIBLEN\r"] = "150\x06";
  }
  // Starts job 42 through the monitor's table. The names are copied into members because the call
  // takes writable pointers, and so that the text outlives the call.
  BOOL Start(PortRecord* r, const char16_t* document = u"Card 1", const char16_t* printer = u"Card Printer") {
    doc_ = document;
    printer_ = printer;
    DOC_INFO_1W info{doc_.data(), nullptr, nullptr};
    return table_.pfnStartDocPort(r, printer_.data(), 42, 1, reinterpret_cast<BYTE*>(&info));
  }
  std::string RibbonFile(host::RootFolder folder = host::RootFolder::CommonDocuments) {
    return ReadFile(host::RootFolderPath(folder) + "/qxRibmod.ini");
  }
  std::u16string doc_;
  std::u16string printer_;
};

// Fixes the exact order of the start's writes: each of the three questions is followed by kE2, and
// the closing \eMASTER is not. The rest follows one job from start to end on the same record.
TEST_F(JobControlTest, OrdinaryJobAsksRibbonModelRemainingThenMaster) {
  PortRecord* r = Open();
  SetLastError(12345);
  EXPECT_TRUE(Start(r));
  EXPECT_EQ(Fake().Writes(), (std::vector<std::string>{"\x1b!RIBBON\r", kE2, "\x1bV\r", kE2, "\x1b!RIBLEN\r", kE2,
                                                       "\x1bMASTER\r"}));
  EXPECT_EQ(r->flags, cardmonitor::kJobActive | cardmonitor::kPortStarted);
  EXPECT_EQ(r->jobId, 42u);
  EXPECT_EQ(r->jobBusy, 1);
  EXPECT_FALSE(r->uncountedRibbon);
  EXPECT_EQ(r->clientToken, FakeToken());
  EXPECT_EQ(RibbonFile(), "Ribbon=2\rModel=QT-100 1.23\r");
  EXPECT_EQ(user_.BoxCount(), 0u);
  EXPECT_EQ(Fake().startDocs, 1);
  // A second start while the job holds the port is refused.
  SetLastError(12345);
  EXPECT_FALSE(Start(r));
  // The value 12345 was planted just before the call, so ERROR_BUSY can only come from the refused
  // start itself.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUSY));

  EXPECT_TRUE(table_.pfnEndDocPort(r));
  // The end clears kJobActive but leaves kPortStarted set, so the flags do not go back to zero
  // after a job that ran.
  EXPECT_EQ(r->flags, cardmonitor::kPortStarted);
  EXPECT_EQ(r->jobBusy, 0);
  EXPECT_EQ(r->clientToken, nullptr);
  EXPECT_EQ(Fake().endDocs, 1);
  EXPECT_TRUE(Spooler().HasControl(JOB_CONTROL_LAST_PAGE_EJECTED));
  // The list holds exactly one entry for the whole sequence, so neither the refused start nor the
  // job end adds a second impersonation.
  EXPECT_EQ(Spooler().impersonations, std::vector<HANDLE>{FakeToken()});
}

// A port named FILE: cannot answer, so the start sends \eMASTER alone, without the kE2 check, and
// never sleeps.
TEST_F(JobControlTest, FilePortJobStartsAtOnceWithoutQuestions) {
  PortRecord* r = Open(u"FILE:");
  EXPECT_TRUE(Start(r));
  EXPECT_EQ(Fake().Writes(), std::vector<std::string>{"\x1bMASTER\r"});
  EXPECT_TRUE(Sleeps().empty());
  EXPECT_TRUE(RibbonFile().empty());
  EXPECT_TRUE(table_.pfnEndDocPort(r));
}

// With version 5.1 the ribbon file goes to CommonAppData, while the tests that set no version find
// it in CommonDocuments. The second check makes sure it is not written to both. An answer holding
// only its end byte still gives a Model line, with nothing behind the equals sign.
TEST_F(JobControlTest, RibbonFileFolderFollowsTheSystemVersion) {
  ASSERT_TRUE(host::SetSystemVersionString(u"5.1"));
  Fake().answers["\x1bV\r"] = "\x06";  // no model text
  PortRecord* r = Open();
  EXPECT_TRUE(Start(r));
  EXPECT_EQ(RibbonFile(host::RootFolder::CommonAppData), "Ribbon=2\rModel=\r");
  EXPECT_FALSE(std::filesystem::exists(host::RootFolderPath(host::RootFolder::CommonDocuments) + "/qxRibmod.ini"));
}

// WriteRibbonInformation must put a new file in the link's place. Writing through the link would
// change the target's text, which has to stay "keep". The new file must also be readable by other
// users.
TEST_F(JobControlTest, RibbonFileIsReplacedNotFollowedThroughALink) {
  std::string folder = host::RootFolderPath(host::RootFolder::CommonDocuments);
  std::string victim = root_ + "/victim.txt";
  { std::ofstream(victim) << "keep"; }
  std::filesystem::create_symlink(victim, folder + "/qxRibmod.ini");
  cardmonitor::WriteRibbonInformation(5, "Model X");
  EXPECT_EQ(ReadFile(victim), "keep");
  EXPECT_FALSE(std::filesystem::is_symlink(folder + "/qxRibmod.ini"));
  EXPECT_EQ(RibbonFile(), "Ribbon=5\rModel=Model X\r");
  auto perms = std::filesystem::status(folder + "/qxRibmod.ini").permissions();
  EXPECT_NE(perms & std::filesystem::perms::others_read, std::filesystem::perms::none);
  // A model text longer than 31 characters is cut: of the 40 given here, 31 reach the file.
  cardmonitor::WriteRibbonInformation(7, std::string(40, 'm'));
  EXPECT_EQ(RibbonFile(), "Ribbon=7\rModel=" + std::string(31, 'm') + "\r");
}

// Ribbon 2 is a counted one, so only the document name can be the reason that the remaining count
// is not asked. The name is matched without regard to case.
TEST_F(JobControlTest, SpecialJobInLowerCaseSkipsTheRemainingQuestion) {
  PortRecord* r = Open();
  EXPECT_TRUE(Start(r, u"veldrix tools"));
  EXPECT_EQ(Fake().CountWrites("\x1b!RIBLEN\r"), 0u);
  EXPECT_EQ(Fake().Writes().back(), "\x1bMASTER\r");
  // Without document information a job counts as an ordinary one.
  EXPECT_TRUE(cardmonitor::IsSpecialJob(1, nullptr) == false);
}

// Ribbon 0 is an answer, not a failure: the file is written with it, the user gets one warning,
// and the start still succeeds. There is nothing to count, so the remaining question is left out.
TEST_F(JobControlTest, NoRibbonIsToldAndTheJobPrints) {
  Fake().answers["\x1b!RIBBON\r"] = "0\x06";
  PortRecord* r = Open();
  EXPECT_TRUE(Start(r));
  EXPECT_EQ(RibbonFile(), "Ribbon=0\rModel=QT-100 1.23\r");
  // An assertion rather than an expectation, because the next lines index the first box.
  ASSERT_EQ(user_.BoxCount(), 1u);
  EXPECT_EQ(user_.Boxes()[0].box.text, cardmonitor::LoadMonitorString(54));
  EXPECT_EQ(user_.Boxes()[0].box.type, static_cast<UINT>(MB_ICONWARNING | MB_SETFOREGROUND));
  EXPECT_EQ(Fake().CountWrites("\x1b!RIBLEN\r"), 0u);
  EXPECT_TRUE(r->uncountedRibbon);
}

// The cases sit on the edges of the counted ranges: 2 and 6, 14 and 17, and 22 are counted; 1, 7,
// 13, 18 and 21 are not. Answers such as "6 " show that a blank before the end byte does not
// disturb the number.
TEST_F(JobControlTest, OnlyCountedRibbonsAreAskedForTheRemainingCount) {
  struct Case {
    const char* answer;
    bool counted;
  } cases[] = {{"1\x06", false},  {"2\x06", true},   {"6 \x06", true},  {"7\x06", false}, {"13\x06", false},
               {"14\x06", true},  {"17\x06", true},  {"18\x06", false}, {"21 \x06", false}, {"22\x06", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // The write counts below are per pass, so the fake has to start afresh, and its answers are
    // given again.
    ResetFake();
    Fake().answers["\x1b!RIBBON\r"] = c.answer;
    Fake().answers["\x1b!RIBLEN\r"] = "150\x06";
    PortRecord* r = Open();
    EXPECT_TRUE(Start(r));
    EXPECT_EQ(Fake().CountWrites("\x1b!RIBLEN\r"), c.counted ? 1u : 0u);
    EXPECT_EQ(r->uncountedRibbon != FALSE, !c.counted);
    EXPECT_TRUE(table_.pfnEndDocPort(r));
    // The port is closed here because the next pass opens the same name, which is refused while it
    // is open. Clearing the list keeps TearDown from closing the record a second time.
    table_.pfnClosePort(r);
    opened_.clear();
  }
  EXPECT_EQ(user_.BoxCount(), 0u);
}

// Silence on the ribbon question is tolerated: the job starts, but with no ribbon known no file is
// written and no remaining count is asked. Silence on the remaining question, tested next, refuses
// the job.
TEST_F(JobControlTest, UnansweredRibbonQuestionLeavesNoFile) {
  Fake().answers.erase("\x1b!RIBBON\r");
  Fake().statusAnswer = "";
  PortRecord* r = Open();
  EXPECT_TRUE(Start(r));
  EXPECT_TRUE(RibbonFile().empty());
  EXPECT_EQ(Fake().CountWrites("\x1b!RIBLEN\r"), 0u);
}

// A refused start has to undo what it had done: the flags, the busy mark and the client token are
// back to their idle values and the lower port's job is ended. The spooler's job is not deleted.
TEST_F(JobControlTest, UnansweredRemainingQuestionRefusesTheJob) {
  Fake().answers.erase("\x1b!RIBLEN\r");
  Fake().statusAnswer = "";
  PortRecord* r = Open();
  EXPECT_FALSE(Start(r));
  EXPECT_EQ(r->flags, 0u);
  EXPECT_EQ(r->jobBusy, 0);
  EXPECT_EQ(Fake().endDocs, 1);
  EXPECT_EQ(r->clientToken, nullptr);
  EXPECT_FALSE(Spooler().HasControl(JOB_CONTROL_DELETE));
}

TEST_F(JobControlTest, LowRibbonAlertAtTenGoesAwayAtJobEnd) {
  Fake().answers["\x1b!RIBLEN\r"] = "10\x06";
  // The held box stays open until something removes it. With an answered box the test could not
  // tell whether the job end took the alert away.
  user_.PushHold();
  PortRecord* r = Open();
  EXPECT_TRUE(Start(r));
  // Start returns while the box is still open, so the alert runs on a thread of its own and the
  // test has to wait for it to appear.
  ASSERT_TRUE(user_.WaitForBoxes(1));
  EXPECT_EQ(user_.Boxes()[0].box.text, cardmonitor::LoadMonitorString(2206));
  EXPECT_EQ(user_.Boxes()[0].box.caption, u"Quilo Tessel Printer Information");
  EXPECT_NE(r->lowRibbonAlert, nullptr);
  EXPECT_TRUE(table_.pfnEndDocPort(r));
  EXPECT_EQ(r->lowRibbonAlert, nullptr);
  EXPECT_TRUE(user_.Boxes()[0].removed);
}

// The alert depends on particular counts and not on a simple limit: 10 raises it in the test above
// and 20 does here, while 11 and 4 do not.
TEST_F(JobControlTest, OtherRemainingCountsShowNoAlert) {
  for (const char* count : {"11\x06", "4\x06", "20\x06"}) {
    SCOPED_TRACE(count);
    // Boxes pile up over the passes, so the list is emptied before each count is tried.
    user_.Clear();
    Fake().answers["\x1b!RIBLEN\r"] = count;
    PortRecord* r = Open();
    EXPECT_TRUE(Start(r));
    if (std::string(count) == "20\x06") {
      EXPECT_TRUE(user_.WaitForBoxes(1));  // answered with its default, the field empties itself
    } else {
      EXPECT_EQ(user_.BoxCount(), 0u);
    }
    EXPECT_TRUE(table_.pfnEndDocPort(r));
    table_.pfnClosePort(r);
    opened_.clear();
  }
}

// The lower port's job is already started when the status read fails, so it must be ended again.
// The refusal comes before any question, hence no writes at all.
TEST_F(JobControlTest, UnreadablePortStatusRefusesWithOutOfPaper) {
  Fake().statusReadable = false;
  PortRecord* r = Open();
  SetLastError(12345);
  EXPECT_FALSE(Start(r));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OUT_OF_PAPER));
  EXPECT_EQ(r->jobBusy, 0);
  EXPECT_EQ(Fake().endDocs, 1);
  EXPECT_TRUE(Fake().Writes().empty());
}

TEST_F(JobControlTest, PrinterNotReadyAndCancelledDeletesTheJob) {
  // This replaces the fixture's instant clock, on which the waits between the message's thread and
  // the supervision would take no time and the closed message could be missed.
  host::SetClockScale(1000);
  Fake().statusByte = 0x30;
  Fake().statusAnswers.push_back("\x15" "04\x04");
  user_.Push(IDOK);
  PortRecord* r = Open();
  EXPECT_FALSE(Start(r));
  EXPECT_EQ(r->flags, 0u);
  // Here the user gave the job up, so it is deleted at the spooler, unlike the start refused for a
  // silent printer.
  EXPECT_TRUE(Spooler().HasControl(JOB_CONTROL_DELETE));
  EXPECT_EQ(Fake().endDocs, 1);
  // The checked access throws when no box was shown, where plain indexing would read past the end
  // of an empty list.
  EXPECT_EQ(user_.Boxes().at(0).box.text, cardmonitor::LoadMonitorString(31));
}

// The printer named at the job start wins over the one given at open: the record takes the new
// name and that printer is the last one opened.
TEST_F(JobControlTest, NewPrinterNameReplacesTheRecordsCopy) {
  PortRecord* r = Open(u"USB001", u"Card Printer");
  EXPECT_TRUE(Start(r, u"Card 1", u"Second Printer"));
  EXPECT_EQ(std::u16string(r->printerName), u"Second Printer");
  EXPECT_EQ(Spooler().openedPrinters.back(), u"Second Printer");
  EXPECT_NE(r->printer, nullptr);
}

// Ends jobs in various states of the stream and compares what the job end sends. The fixture's
// ribbon 2 is counted, so the card drop \eMC is followed by the feed command \e!FF 0 unless a test
// changes the ribbon.
class CancelFlushTest : public JobControlTest {
 protected:
  // Leaves a running job with the yellow header and the first dataBytes bytes of compressed data
  // passed. The count excludes the header and must be less than the whole data, or the block would
  // be closed.
  PortRecord* JobInsideColourBlock(std::size_t dataBytes) {
    PortRecord* r = Open();
    EXPECT_TRUE(Start(r));
    std::string data = ColourDataCompressed();
    Offer(r, card::cmd::YellowImageHeader(30) + data.substr(0, dataBytes), 4096);
    return r;
  }
};

TEST_F(CancelFlushTest, DeletedInACompressedColourBlockCompletesItAndDropsTheCard) {
  PortRecord* r = JobInsideColourBlock(4001);  // ends right after a run header
  ASSERT_EQ(r->stream.splitPending, 1u);
  // Both values are taken before the job end, because producing filler moves the dot counter and
  // the flush adds to the writes.
  DWORD done = r->stream.colourCount;
  std::size_t before = Fake().Writes().size();
  Spooler().jobStatus = JOB_STATUS_DELETING | JOB_STATUS_PRINTING;
  ClearSleeps();
  EXPECT_TRUE(table_.pfnEndDocPort(r));
  EXPECT_EQ(Sleeps().front(), 2000u);
  std::vector<std::string> writes = Fake().Writes();
  // The writes are joined, so the test fixes the bytes and their order but not how the flush
  // divides them.
  std::string flush = Bytes(std::vector<std::string>(writes.begin() + static_cast<long>(before), writes.end()));
  // The cut run value, then runs of 127 until the block is full, its CR, the card drop with the feed.
  DWORD pairs = (cardmonitor::kColourDots - done + 126) / 127;
  std::string expected = "\xFF" + std::string(pairs * 2, '\xFF') + "\r\x1bMC\r\x1b!FF 0\r";
  EXPECT_EQ(flush, expected);
  EXPECT_EQ(Fake().controlCodes.back(), static_cast<DWORD>(IOCTL_PAR_SOFT_RESET));
  EXPECT_TRUE(Spooler().HasControl(JOB_CONTROL_DELETE));
  EXPECT_EQ(r->stream.dataMode, 0u);
  EXPECT_EQ(r->stream.lastClass, 0u);
}

// Under version 5.0 the last thing written is \eR, after the block's carriage return and the card
// drop.
TEST_F(CancelFlushTest, OnWindows2000TheFlushResetsThePrinter) {
  ASSERT_TRUE(host::SetSystemVersionString(u"5.0"));
  Fake().answers["\x1b!RIBBON\r"] = "1\x06";  // uncounted: no feed command
  PortRecord* r = JobInsideColourBlock(100);
  Spooler().jobStatus = JOB_STATUS_DELETING;
  EXPECT_TRUE(table_.pfnEndDocPort(r));
  std::vector<std::string> writes = Fake().Writes();
  // The size is unsigned, so with fewer than three writes the subtractions below would wrap around
  // and index far outside the list.
  ASSERT_GE(writes.size(), 3u);
  EXPECT_EQ(writes[writes.size() - 3], "\r");
  EXPECT_EQ(writes[writes.size() - 2], "\x1bMC\r");
  EXPECT_EQ(writes.back(), "\x1bR\r");
}

// The whole block was passed, so filler or another carriage return would be stray bytes for the
// printer. Only the card drop may follow.
TEST_F(CancelFlushTest, BlockAlreadyClosedGetsNoFiller) {
  PortRecord* r = Open();
  EXPECT_TRUE(Start(r));
  Offer(r, card::cmd::YellowImageHeader(30) + ColourDataCompressed(), 4096);
  ASSERT_EQ(r->stream.lastClass, cardmonitor::kClassDataBlock);
  std::size_t before = Fake().Writes().size();
  Spooler().jobStatus = JOB_STATUS_DELETING;
  EXPECT_TRUE(table_.pfnEndDocPort(r));
  std::vector<std::string> writes = Fake().Writes();
  EXPECT_EQ(std::vector<std::string>(writes.begin() + static_cast<long>(before), writes.end()),
            std::vector<std::string>{"\x1bMC\r\x1b!FF 0\r"});
}

// The command has 207 bytes, of which 100 were passed on. Without the carriage return the printer
// would read the card drop as more of the unfinished command.
TEST_F(CancelFlushTest, LongCommandPassedInPartIsEndedBeforeTheCardDrop) {
  PortRecord* r = Open();
  EXPECT_TRUE(Start(r));
  std::string command = "\x1b&B 1 " + std::string(200, 'A') + "\r";
  Offer(r, command.substr(0, 100));
  ASSERT_EQ(r->stream.dataMode, cardmonitor::kOverlongCommand);
  std::size_t before = Fake().Writes().size();
  Spooler().jobStatus = JOB_STATUS_DELETING;
  EXPECT_TRUE(table_.pfnEndDocPort(r));
  std::vector<std::string> writes = Fake().Writes();
  EXPECT_EQ(std::vector<std::string>(writes.begin() + static_cast<long>(before), writes.end()),
            (std::vector<std::string>{"\r", "\x1bMC\r\x1b!FF 0\r"}));
  EXPECT_EQ(r->stream.dataMode, 0u);
}

// The start has written its questions and \eMASTER, but these do not count as job data: there is
// no block to fill and no card to drop, so the job is only deleted.
TEST_F(CancelFlushTest, JobDeletedBeforeAnyDataIsNotFlushed) {
  PortRecord* r = Open();
  EXPECT_TRUE(Start(r));
  std::size_t before = Fake().Writes().size();
  Spooler().jobStatus = JOB_STATUS_DELETING;
  EXPECT_TRUE(table_.pfnEndDocPort(r));
  EXPECT_EQ(Fake().Writes().size(), before);
  EXPECT_TRUE(Spooler().HasControl(JOB_CONTROL_DELETE));
}

// Sets the record's counters by hand and calls ProduceFiller until it returns 0, which means that
// the block is full. Each call advances the counters by what it produced.
TEST_F(CancelFlushTest, FillerForRawAndMonoBlocks) {
  PortRecord* r = Open();
  BYTE buffer[cardmonitor::kFillerBufferSize];
  r->rawData = TRUE;
  r->blockType = cardmonitor::kColourBlock;
  r->stream.colourCount = cardmonitor::kColourRawBytes - 1500;
  // Of the 1500 raw bytes missing, one call gives at most 1024 and the next the other 476. Raw
  // filler is blanks, one byte for each byte missing, not runs.
  EXPECT_EQ(cardmonitor::ProduceFiller(r, buffer), 1024u);
  EXPECT_EQ(buffer[0], ' ');
  EXPECT_EQ(cardmonitor::ProduceFiller(r, buffer), 476u);
  EXPECT_EQ(cardmonitor::ProduceFiller(r, buffer), 0u);

  r->rawData = FALSE;
  r->blockType = cardmonitor::kMonoBlock;
  r->stream.monoCount = cardmonitor::kMonoBytes - 200;
  r->stream.literalPending = 128 + 3;  // inside an escape pair, three data bytes due
  DWORD n = cardmonitor::ProduceFiller(r, buffer);
  // Of the 200 bytes missing, the three due leave 197. One run of 127 is too short for that, so
  // two are needed, at two bytes each.
  EXPECT_EQ(n, 3u + 4u);  // the due bytes, then two runs of 127
  EXPECT_EQ(r->stream.literalPending, 0u);
  EXPECT_EQ(cardmonitor::ProduceFiller(r, buffer), 0u);
}

// A job marked for restart while the printer works offline would otherwise stay queued. It is
// deleted, and the user is told why with a single message.
TEST_F(CancelFlushTest, OfflineRestartingJobOnUsbIsDeletedWithAMessage) {
  PortRecord* r = Open();
  EXPECT_TRUE(Start(r));
  Spooler().jobStatus = JOB_STATUS_PRINTING | JOB_STATUS_RESTART;
  Spooler().printerAttributes = PRINTER_ATTRIBUTE_WORK_OFFLINE;
  EXPECT_TRUE(table_.pfnEndDocPort(r));
  EXPECT_TRUE(Spooler().HasControl(JOB_CONTROL_DELETE));
  ASSERT_EQ(user_.BoxCount(), 1u);
  EXPECT_EQ(user_.Boxes()[0].box.text, cardmonitor::LoadMonitorString(59));
  EXPECT_EQ(user_.Boxes()[0].box.caption, u"Quilo Tessel Printer Information");
}

// Takes a count of writes noted earlier and returns those made since. The list is copied once so
// that both iterators belong to the same vector.
std::vector<std::string> WritesSince(std::size_t before) {
  std::vector<std::string> writes = Fake().Writes();
  return std::vector<std::string>(writes.begin() + static_cast<long>(before), writes.end());
}

struct LeftCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::string stream;  // what the job passed before it ended
  DWORD jobStatus;     // how it ended
  std::string flush;   // what the job end sends before the soft reset
};

class JobLeftOpenTest : public CancelFlushTest, public testing::WithParamInterface<LeftCase> {};

// A job that ends inside a block, or with a card in the printer, spoils that card: the block is completed
// and the card dropped at once, the job's last page is not reported ejected, and the next job starts clean.
TEST_P(JobLeftOpenTest, JobEndCompletesTheBlockAndDropsTheCard) {
  const LeftCase& lc = GetParam();
  PortRecord* r = Open();
  EXPECT_TRUE(Start(r));
  Offer(r, lc.stream, 4096);
  std::size_t before = Fake().Writes().size();
  Spooler().jobStatus = lc.jobStatus;
  EXPECT_TRUE(table_.pfnEndDocPort(r));
  EXPECT_EQ(Bytes(WritesSince(before)), lc.flush);
  EXPECT_EQ(Fake().controlCodes.back(), static_cast<DWORD>(IOCTL_PAR_SOFT_RESET));
  EXPECT_FALSE(Spooler().HasControl(JOB_CONTROL_LAST_PAGE_EJECTED));
  // An open card would make the next start drop it again, so the flush has to clear this mark as
  // well.
  EXPECT_FALSE(r->cardOpen);
  EXPECT_EQ(r->stream.dataMode, 0u);

  // The next job (the restarted one, or any other) starts with its own questions: nothing is flushed again.
  Spooler().jobStatus = JOB_STATUS_PRINTING;
  // Counted anew, so that the flush of the first job is not taken for output of the second start.
  before = Fake().Writes().size();
  EXPECT_TRUE(Start(r));
  EXPECT_EQ(WritesSince(before).front(), "\x1b!RIBBON\r");
  Offer(r, Join(YmckoCardPieces()), 4096);
  EXPECT_TRUE(table_.pfnEndDocPort(r));
  // This control was checked to be absent after the first job, so it can only come from the second
  // one, which passed a complete card.
  EXPECT_TRUE(Spooler().HasControl(JOB_CONTROL_LAST_PAGE_EJECTED));
}

// Copies the card's pieces up to and including the cyan header, then adds 3000 data bytes of one
// dot each and stops. The rfind call with position 0 tests whether the piece begins with that
// header.
std::string CyanCut() {
  std::vector<std::string> pieces = YmckoCardPieces();
  std::string stream;
  for (const std::string& piece : pieces) {
    if (piece.rfind("\x1bGS 2 ", 0) == 0) return stream + piece + std::string(3000, '\x01');
    stream += piece;
  }
  return stream;
}

// A complete yellow panel with its print command: no block is open any more, but the card is still
// in the printer.
std::string AfterYellow() {
  return card::cmd::YellowImageHeader(30) + ColourDataCompressed() + std::string(card::cmd::kPrintYellow);
}

// The expected filler is worked out from the block size as in the cancel test, rounded up to runs
// of 127. The cyan case subtracts the 3000 dots passed; the mono case subtracts nothing, as only
// its header was sent.
INSTANTIATE_TEST_SUITE_P(
    Endings, JobLeftOpenTest,
    testing::Values(
        // Restarted inside the cyan block: 3000 dots of it were passed.
        LeftCase{"RestartedInsideCyan", CyanCut(), JOB_STATUS_PRINTING | JOB_STATUS_RESTART,
                 std::string(2 * ((cardmonitor::kColourDots - 3000 + 126) / 127), '\xFF') + "\r\x1bMC\r\x1b!FF 0\r"},
        // Cut short, or a stray "\eZ" at the end: a whole block of filler.
        LeftCase{"StrayMonoHeaderAtTheEnd", "\x1bMO\r\x1bZ", JOB_STATUS_PRINTING,
                 std::string(2 * ((cardmonitor::kMonoBytes + 126) / 127), '\xFF') + "\r\x1bMC\r\x1b!FF 0\r"},
        // Between panels: only the card drop.
        LeftCase{"CutShortAfterYellowPrinted", AfterYellow(), JOB_STATUS_PRINTING, "\x1bMC\r\x1b!FF 0\r"},
        LeftCase{"RestartedAfterYellowPrinted", AfterYellow(), JOB_STATUS_PRINTING | JOB_STATUS_RESTART,
                 "\x1bMC\r\x1b!FF 0\r"}),
    [](const testing::TestParamInfo<LeftCase>& info) { return std::string(info.param.name); });

// The open card is remembered in the record across jobs. When the end of an aborted job may not
// write, the duty to drop the card passes to the next start.
TEST_F(CancelFlushTest, CardLeftByAJobCancelledAtAnErrorIsDroppedAtTheNextStart) {
  PortRecord* r = Open();
  EXPECT_TRUE(Start(r));
  Offer(r, AfterYellow());
  ASSERT_TRUE(r->cardOpen);
  // Cancelled at a printer error on a port that gets no reset: the job end leaves the printer alone.
  r->jobAborted = TRUE;
  std::size_t before = Fake().Writes().size();
  EXPECT_TRUE(table_.pfnEndDocPort(r));
  EXPECT_TRUE(WritesSince(before).empty());
  EXPECT_TRUE(Start(r));
  // The earlier count still holds, because the job end was just shown to have written nothing.
  std::vector<std::string> start = WritesSince(before);
  ASSERT_FALSE(start.empty());
  EXPECT_EQ(start.front(), "\x1bMC\r\x1b!FF 0\r");  // before the ribbon question
  EXPECT_FALSE(r->cardOpen);
}

// The lower port takes 3 of the command's 6 bytes and then fails, which leaves " 0\r" in the
// record. The flush must send that rest first, or the card drop would run into the half command.
TEST_F(CancelFlushTest, CommandHalfTakenAtADeleteIsCompletedBeforeTheDrop) {
  PortRecord* r = Open();
  EXPECT_TRUE(Start(r));
  Fake().maxAccept = 3;
  Fake().writesBeforeFailure = 1;
  WriteOnce(r, "\x1bIS 0\r");
  Fake().maxAccept = 0xFFFFFFFFu;
  Fake().writesBeforeFailure = -1;
  ASSERT_EQ(r->restLength, 3u);
  std::size_t before = Fake().Writes().size();
  Spooler().jobStatus = JOB_STATUS_DELETING;
  EXPECT_TRUE(table_.pfnEndDocPort(r));
  EXPECT_EQ(WritesSince(before), (std::vector<std::string>{" 0\r", "\x1bMC\r\x1b!FF 0\r"}));
  EXPECT_EQ(r->restLength, 0u);
}

// The port took part of the stream's last command and failed: the job's end sends the rest and checks it,
// and the card it ejected is no spoiled one.
TEST_F(CancelFlushTest, LastCommandHalfTakenIsFinishedAtTheJobEnd) {
  PortRecord* r = Open();
  EXPECT_TRUE(Start(r));
  Offer(r, AfterYellow());
  Fake().maxAccept = 2;
  Fake().writesBeforeFailure = 1;
  // All 4 bytes are reported as taken though the port accepted only 2. The record keeps the other
  // two, so the spooler will not offer them again and the job end has to send them.
  EXPECT_EQ(WriteOnce(r, "\x1bMO\r").taken, 4u);
  Fake().maxAccept = 0xFFFFFFFFu;
  Fake().writesBeforeFailure = -1;
  std::size_t before = Fake().Writes().size();
  Spooler().jobStatus = JOB_STATUS_PRINTING;
  ClearSleeps();
  EXPECT_TRUE(table_.pfnEndDocPort(r));
  // The check kE2 follows the completed command, and no card drop does, since \eMO has already
  // moved the card out.
  EXPECT_EQ(WritesSince(before), (std::vector<std::string>{"O\r", kE2}));
  EXPECT_EQ(Sleeps().front(), 1000u);  // the card move's wait before its check
  EXPECT_TRUE(Spooler().HasControl(JOB_CONTROL_LAST_PAGE_EJECTED));
}

// The flag a cancel sets swallows the rest of that job only: the next job on the same port, in the same
// process, is passed to the printer.
TEST_F(CancelFlushTest, JobCancelledAtAnErrorDoesNotSwallowTheNextJob) {
  host::SetClockScale(1000);  // the message and the supervision wait on each other
  PortRecord* r = Open();
  EXPECT_TRUE(Start(r));
  Fake().statusAnswers.push_back("\x15" "51\x04");
  Fake().statusByte = 0x10;
  user_.Push(IDOK);
  Offer(r, "\x1bIS 0\r");
  ASSERT_TRUE(r->jobAborted);
  std::size_t before = Fake().Writes().size();
  // The rest of the aborted job is accepted from the spooler without reaching the lower port.
  EXPECT_EQ(WriteOnce(r, "\x1bIS 1\r").writes, std::vector<std::string>{});
  EXPECT_TRUE(table_.pfnEndDocPort(r));

  Fake().statusByte = 0x18;
  EXPECT_TRUE(Start(r));
  EXPECT_FALSE(r->jobAborted);
  // Counted after the start, so that only the write of the new job's command and its check are
  // compared.
  before = Fake().Writes().size();
  WriteCall next = WriteOnce(r, "\x1bMO\r");
  EXPECT_EQ(next.taken, 4u);
  EXPECT_EQ(WritesSince(before), (std::vector<std::string>{"\x1bMO\r", kE2}));
}

}  // namespace
}  // namespace monitortest
