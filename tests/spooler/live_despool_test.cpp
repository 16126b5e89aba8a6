// With the spooler running, a job is printed while it spools: the monitor's job start comes before
// StartDocPrinterW returns, and each page reaches WritePort before the document ends.
#include <atomic>
#include <chrono>
#include <functional>
#include <numeric>
#include <thread>

#include "platform/spooler/live_jobs.h"
#include "tests/spooler/spooler_fixture.h"
#include "tests/support/fast_clock.h"

namespace {

constexpr unsigned kWait = 20000;  // real milliseconds; a guard, never a protocol delay

passmon::Record Snapshot() {
  std::lock_guard<std::mutex> lock(passmon::State().mutex);
  return passmon::State().record;
}

// Position of the first call `what` at or after `from`; the number of calls when there is none.
std::size_t Find(const std::vector<std::string>& calls, const std::string& what, std::size_t from = 0) {
  for (std::size_t i = from; i < calls.size(); ++i)
    if (calls[i] == what) return i;
  return calls.size();
}

DWORD Taken() {
  const auto r = Snapshot();
  return std::accumulate(r.taken.begin(), r.taken.end(), 0u);
}

class LiveSpoolTest : public SpoolerTest {
 protected:
  void SetUp() override {
    SpoolerTest::SetUp();
    out_ = AddFilePrinter("Live");
    ASSERT_TRUE(host::StartSpooler());
  }

  void TearDown() override {
    host::SetJobStartWaitRealMs(spooler::kJobStartWaitRealMs);
    SpoolerTest::TearDown();
  }

  static DWORD Start(HANDLE h, const char16_t* document) {
    std::u16string doc = document;
    std::u16string raw = u"RAW";
    DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
    const DWORD id = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info));
    EXPECT_NE(id, 0u) << GetLastError();
    return id;
  }

  static void Page(HANDLE h, const std::vector<std::uint8_t>& data) {
    EXPECT_TRUE(StartPagePrinter(h));
    DWORD written = 0;
    EXPECT_TRUE(WritePrinter(h, const_cast<std::uint8_t*>(data.data()), static_cast<DWORD>(data.size()), &written));
    EXPECT_EQ(written, data.size());
    EXPECT_TRUE(EndPagePrinter(h));
  }

  std::string out_;
};

TEST_F(LiveSpoolTest, TheMonitorStartsTheJobBeforeStartDocPrinterReturns) {
  HANDLE h = Open("Live");
  const DWORD id = Start(h, u"first card");
  passmon::NoteClient("started");
  auto r = Snapshot();
  ASSERT_EQ(r.startJobIds.size(), 1u);
  EXPECT_EQ(r.startJobIds[0], id);
  EXPECT_EQ(r.startDocuments[0], "first card");
  EXPECT_LT(Find(r.calls, "start"), Find(r.calls, "client:started"));

  const auto data = Pattern(3000);
  Page(h, data);
  passmon::NoteClient("ending");
  ASSERT_TRUE(EndDocPrinter(h));
  ClosePrinter(h);
  ASSERT_TRUE(host::WaitForJob(id, kWait));
  r = Snapshot();
  EXPECT_LT(Find(r.calls, "client:ending"), Find(r.calls, "end"));
  EXPECT_EQ(std::count(r.calls.begin(), r.calls.end(), "start"), 1);
  EXPECT_EQ(std::count(r.calls.begin(), r.calls.end(), "end"), 1);
  EXPECT_TRUE(r.endJobStatus & JOB_STATUS_PRINTING);
  EXPECT_FALSE(r.endJobStatus & (JOB_STATUS_DELETING | JOB_STATUS_SPOOLING));
  EXPECT_EQ(FileBytes(out_), data);
  EXPECT_TRUE(host::ListJobs().empty());
}

TEST_F(LiveSpoolTest, EachPageReachesThePortBeforeTheDocumentEnds) {
  host::SetDespoolChunk(700);
  HANDLE h = Open("Live");
  const DWORD id = Start(h, u"two pages");
  const auto all = Pattern(2400);
  const std::vector<std::uint8_t> front(all.begin(), all.begin() + 1500), back(all.begin() + 1500, all.end());
  Page(h, front);
  ASSERT_TRUE(WaitFor([&] { return Taken() == front.size(); })) << Taken();
  passmon::NoteClient("front taken");
  Page(h, back);
  ASSERT_TRUE(WaitFor([&] { return Taken() == all.size(); })) << Taken();
  // All at the printer while the document is still open: in the file in progress, which becomes the output
  // only once the job has ended whole.
  EXPECT_EQ(FileBytes(host::FileInProgressPath(out_)), all);
  EXPECT_FALSE(std::filesystem::exists(out_));
  auto r = Snapshot();
  EXPECT_EQ(Find(r.calls, "end"), r.calls.size());
  passmon::NoteClient("ending");
  ASSERT_TRUE(EndDocPrinter(h));
  ClosePrinter(h);
  ASSERT_TRUE(host::WaitForJob(id, kWait));
  r = Snapshot();
  const std::size_t frontTaken = Find(r.calls, "client:front taken");
  EXPECT_LT(Find(r.calls, "write"), frontTaken);
  EXPECT_LT(Find(r.calls, "write", frontTaken), Find(r.calls, "client:ending"));
  EXPECT_GT(Find(r.calls, "end"), Find(r.calls, "client:ending"));
  for (DWORD offered : r.offered) EXPECT_LE(offered, 700u);
  EXPECT_EQ(FileBytes(out_), all);
}

struct MidSpoolEnd {
  const char* name;
  std::function<void(HANDLE, DWORD)> end;
  DWORD writeError;  // what the client's next WritePrinter then says
};
void PrintTo(const MidSpoolEnd& c, std::ostream* os) { *os << c.name; }

class LiveSpoolEnds : public LiveSpoolTest, public ::testing::WithParamInterface<MidSpoolEnd> {};

TEST_P(LiveSpoolEnds, AJobEndedWhileItSpoolsEndsAtThePortAsDeleting) {
  const MidSpoolEnd& c = GetParam();
  HANDLE h = Open("Live");
  const DWORD id = Start(h, u"doomed");
  const auto first = Pattern(1200);
  Page(h, first);
  ASSERT_TRUE(WaitFor([&] { return Taken() == first.size(); }));
  c.end(h, id);
  ASSERT_TRUE(WaitFor([] {
    const auto calls = Snapshot().calls;
    return Find(calls, "end") < calls.size();
  }));
  auto r = Snapshot();
  EXPECT_TRUE(r.endJobFound);  // the monitor still sees the job, so it can end what the printer began
  EXPECT_TRUE(r.endJobStatus & JOB_STATUS_DELETING);
  std::uint8_t more[10] = {};
  DWORD written = 7;
  SetLastError(0xDEAD);
  EXPECT_FALSE(WritePrinter(h, more, sizeof more, &written));
  EXPECT_EQ(GetLastError(), c.writeError);
  EXPECT_EQ(written, 0u);
  EndDocPrinter(h);
  ClosePrinter(h);
  ASSERT_TRUE(host::WaitForJob(id, kWait));
  // The port took the first page, but a job ended short leaves the file as it was before: there was none.
  EXPECT_EQ(Taken(), first.size());
  EXPECT_FALSE(std::filesystem::exists(out_));
  EXPECT_FALSE(std::filesystem::exists(host::FileInProgressPath(out_)));
  r = Snapshot();
  EXPECT_EQ(std::count(r.calls.begin(), r.calls.end(), "end"), 1);
  EXPECT_TRUE(host::ListJobs().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LiveSpoolEnds,
    ::testing::Values(MidSpoolEnd{"deleted_by_the_user", [](HANDLE, DWORD id) { EXPECT_TRUE(host::DeleteJob(id)); },
                                  static_cast<DWORD>(ERROR_PRINT_CANCELLED)},
                      MidSpoolEnd{"aborted_by_the_client", [](HANDLE h, DWORD) { EXPECT_TRUE(AbortPrinter(h)); },
                                  static_cast<DWORD>(ERROR_SPL_NO_STARTDOC)}),
    [](const ::testing::TestParamInfo<MidSpoolEnd>& info) { return std::string(info.param.name); });

TEST_F(LiveSpoolTest, TwoJobsInARowOnOnePortTakeTurns) {
  HANDLE first = Open("Live");
  HANDLE second = Open("Live");
  const auto one = Pattern(900);
  const auto two = Pattern(400);
  const DWORD id1 = Start(first, u"one");
  Page(first, one);
  std::atomic<DWORD> id2{0};
  std::thread other([&] {
    id2 = Start(second, u"two");
    passmon::NoteClient("second started");
    Page(second, two);
    EXPECT_TRUE(EndDocPrinter(second));
  });
  // Ten seconds of platform time later the second job still waits for the port.
  const double before = host::PlatformTimeMs();
  ASSERT_TRUE(WaitFor([&] { return host::PlatformTimeMs() - before > 10000; }));
  EXPECT_EQ(id2.load(), 0u);
  passmon::NoteClient("first ending");
  ASSERT_TRUE(EndDocPrinter(first));
  other.join();
  ASSERT_TRUE(host::WaitForJob(id1, kWait));
  ASSERT_TRUE(host::WaitForJob(id2, kWait));
  ClosePrinter(first);
  ClosePrinter(second);

  const auto r = Snapshot();
  EXPECT_EQ(r.startJobIds, (std::vector<DWORD>{id1, id2.load()}));
  const std::size_t firstEnd = Find(r.calls, "end");
  const std::size_t secondStart = Find(r.calls, "start", Find(r.calls, "start") + 1);
  EXPECT_LT(Find(r.calls, "client:first ending"), firstEnd);
  EXPECT_LT(firstEnd, secondStart);
  EXPECT_LT(secondStart, Find(r.calls, "client:second started"));
  EXPECT_EQ(Taken(), one.size() + two.size());
  EXPECT_EQ(FileBytes(out_), two);  // the file port starts every job afresh
  EXPECT_TRUE(host::ListJobs().empty());
}

TEST_F(LiveSpoolTest, ARefusedStartLetsTheClientGoOnAndIsAskedAgain) {
  host::SetClockScale(20);  // the pause before asking again lasts a tenth of a real second
  passmon::State().refuseStarts = 1;
  HANDLE h = Open("Live");
  const DWORD id = Start(h, u"late");
  passmon::NoteClient("started");
  ASSERT_NE(id, 0u);
  EXPECT_EQ(Snapshot().startJobIds.size(), 1u);  // the refused attempt only
  const auto data = Pattern(500);
  Page(h, data);
  ASSERT_TRUE(EndDocPrinter(h));
  ClosePrinter(h);
  ASSERT_TRUE(host::WaitForJob(id, kWait));
  const auto r = Snapshot();
  EXPECT_EQ(r.startJobIds, (std::vector<DWORD>{id, id}));
  const std::size_t started = Find(r.calls, "client:started");
  EXPECT_LT(Find(r.calls, "start"), started);
  EXPECT_LT(started, Find(r.calls, "start", started));
  EXPECT_EQ(FileBytes(out_), data);
}

TEST_F(LiveSpoolTest, AJobBehindABusyPortStopsWaitingAfterTheTimeOutAndPrintsLater) {
  // The platform clock alone decides, run fast enough that the five minutes pass in a few milliseconds.
  host::SetJobStartWaitRealMs(0);
  testsupport::FastClock fast(100000);
  HANDLE first = Open("Live");
  HANDLE second = Open("Live");
  const DWORD id1 = Start(first, u"long");
  const auto two = Pattern(300);
  DWORD id2 = 0;
  double waited = 0;
  std::thread other([&] {
    const double before = host::PlatformTimeMs();
    id2 = Start(second, u"behind");
    waited = host::PlatformTimeMs() - before;
    Page(second, two);
    EXPECT_TRUE(EndDocPrinter(second));
  });
  other.join();
  EXPECT_GE(waited, spooler::kJobStartWaitMs);
  EXPECT_EQ(Snapshot().startJobIds, (std::vector<DWORD>{id1}));
  auto jobs = host::ListJobs("Live");
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[1].state, "queued");

  Page(first, Pattern(200));
  ASSERT_TRUE(EndDocPrinter(first));
  ASSERT_TRUE(host::WaitForJob(id1, kWait));
  ASSERT_TRUE(host::WaitForJob(id2, kWait));
  ClosePrinter(first);
  ClosePrinter(second);
  EXPECT_EQ(Snapshot().startJobIds, (std::vector<DWORD>{id1, id2}));
  EXPECT_EQ(FileBytes(out_), two);
}

// However fast the platform clock runs, the job behind waits its real time too: a slow job ahead in a
// test on a sped-up clock is not overtaken (the real part is cut short here to keep the test quick).
TEST_F(LiveSpoolTest, AJobBehindABusyPortWaitsItsRealTimeHoweverFastTheClock) {
  constexpr unsigned kRealMs = 100;
  host::SetJobStartWaitRealMs(kRealMs);
  testsupport::FastClock fast(100000);
  HANDLE first = Open("Live");
  HANDLE second = Open("Live");
  const DWORD id1 = Start(first, u"long");
  std::chrono::steady_clock::duration waited{};
  DWORD id2 = 0;
  std::thread other([&] {
    const auto before = std::chrono::steady_clock::now();
    id2 = Start(second, u"behind");
    waited = std::chrono::steady_clock::now() - before;
    EXPECT_TRUE(EndDocPrinter(second));
  });
  other.join();
  EXPECT_GE(waited, std::chrono::milliseconds(kRealMs));
  ASSERT_TRUE(EndDocPrinter(first));
  ASSERT_TRUE(host::WaitForJob(id1, kWait));
  ASSERT_TRUE(host::WaitForJob(id2, kWait));
  ClosePrinter(first);
  ClosePrinter(second);
}

TEST_F(LiveSpoolTest, AThreadDoesNotWaitForItsOwnOpenJobAhead) {
  HANDLE first = Open("Live");
  HANDLE second = Open("Live");
  const DWORD id1 = Start(first, u"mine");
  const double before = host::PlatformTimeMs();
  const DWORD id2 = Start(second, u"mine too");
  EXPECT_LT(host::PlatformTimeMs() - before, spooler::kJobStartWaitMs / 3);
  const auto data = Pattern(100);
  Page(second, data);
  ASSERT_TRUE(EndDocPrinter(second));
  ASSERT_TRUE(EndDocPrinter(first));
  ASSERT_TRUE(host::WaitForJob(id1, kWait));
  ASSERT_TRUE(host::WaitForJob(id2, kWait));
  ClosePrinter(first);
  ClosePrinter(second);
  EXPECT_EQ(Snapshot().startJobIds, (std::vector<DWORD>{id1, id2}));
  EXPECT_EQ(FileBytes(out_), data);
}

}  // namespace
