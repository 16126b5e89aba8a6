#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <numeric>

#include "host/system_root.h"
#include "win/clock.h"
#include "tests/spooler/spooler_fixture.h"
#include "tests/support/fast_clock.h"

namespace {

constexpr unsigned kWait = 20000;  // real milliseconds; a guard, never a protocol delay

passmon::Record Recorded() {
  std::lock_guard<std::mutex> lock(passmon::State().mutex);
  return passmon::State().record;
}


TEST_F(SpoolerTest, AJobIsDespooledInChunksAndWhatThePortLeftIsOfferedAgain) {
  const std::string out = AddFilePrinter("Chunks");
  host::SetDespoolChunk(4096);
  passmon::State().maxTake = 1000;
  HANDLE h = Open("Chunks");
  auto data = Pattern(10000);
  DWORD id = Spool(h, "Card chunks", data);
  ClosePrinter(h);
  ASSERT_TRUE(host::StartSpooler());
  ASSERT_TRUE(host::WaitForJob(id, kWait));
  host::StopSpooler();

  EXPECT_EQ(FileBytes(out), data);
  auto r = Recorded();
  ASSERT_EQ(r.startJobIds.size(), 1u);
  EXPECT_EQ(r.startJobIds[0], id);
  EXPECT_EQ(r.startLevels[0], 1u);
  EXPECT_EQ(r.startPrinters[0], "Chunks");
  EXPECT_EQ(r.startDocuments[0], "Card chunks");
  // Each offer starts where the port stopped taking: 4096 offered, 1000 taken, 4096 again ...
  ASSERT_EQ(r.offered.size(), 10u);
  EXPECT_EQ(r.offered[0], 4096u);
  EXPECT_EQ(r.offered[9], 1000u);
  EXPECT_EQ(std::accumulate(r.taken.begin(), r.taken.end(), 0u), data.size());
  EXPECT_EQ(std::count(r.calls.begin(), r.calls.end(), "end"), 1);
  EXPECT_TRUE(r.endJobFound);
  EXPECT_TRUE(r.endJobStatus & JOB_STATUS_PRINTING);
  EXPECT_FALSE(r.endJobStatus & JOB_STATUS_DELETING);
  EXPECT_EQ(r.calls.back(), "close");
  EXPECT_TRUE(host::ListJobs().empty());
}

TEST_F(SpoolerTest, ARefusedStartIsAskedAgainAfterAPause) {
  const std::string out = AddFilePrinter("Refusing");
  passmon::State().refuseStarts = 2;
  HANDLE h = Open("Refusing");
  auto data = Pattern(300);
  DWORD id = Spool(h, "late", data);
  ClosePrinter(h);
  ASSERT_TRUE(host::StartSpooler());
  ASSERT_TRUE(host::WaitForJob(id, kWait));
  host::StopSpooler();
  EXPECT_EQ(Recorded().startJobIds.size(), 3u);
  EXPECT_EQ(FileBytes(out), data);
}

TEST_F(SpoolerTest, AJobDeletedMidStreamStopsAndEndDocPortSeesItDeleting) {
  const std::string out = AddFilePrinter("Deleting");
  host::SetDespoolChunk(1000);
  HANDLE h = Open("Deleting");
  auto data = Pattern(20000);
  DWORD id = Spool(h, "deleted", data);
  ClosePrinter(h);
  passmon::State().onWrite = [id](DWORD call) {
    if (call == 3) host::DeleteJob(id);
  };
  ASSERT_TRUE(host::StartSpooler());
  ASSERT_TRUE(host::WaitForJob(id, kWait));
  host::StopSpooler();
  auto r = Recorded();
  EXPECT_EQ(r.offered.size(), 3u);  // nothing is offered after the delete
  EXPECT_TRUE(r.endJobFound);
  EXPECT_TRUE(r.endJobStatus & JOB_STATUS_DELETING);
  EXPECT_EQ(std::count(r.calls.begin(), r.calls.end(), "end"), 1);
  EXPECT_EQ(std::accumulate(r.taken.begin(), r.taken.end(), 0u), 3000u);
  EXPECT_FALSE(std::filesystem::exists(out));  // a job deleted midway leaves no output where there was none
  EXPECT_TRUE(host::ListJobs().empty());
}

// A file port keeps the last good output: a job that ends short is written beside it and thrown away.
TEST_F(SpoolerTest, AJobEndedShortLeavesTheEarlierOutputOfAFilePortAsItWas) {
  struct Case {
    const char* name;
    std::function<void(DWORD id)> atSecondOffer;
    bool stopSpooler;  // once the port takes nothing more: the job goes back, to be printed again from its start
  };
  const Case cases[] = {
      {"deleted", [](DWORD id) { host::DeleteJob(id); }, false},
      {"spooler stopped",
       [](DWORD) {
         std::lock_guard<std::mutex> lock(passmon::State().mutex);
         passmon::State().maxTake = 0;
       },
       true},
  };
  host::SetDespoolChunk(1000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    passmon::Reset();
    const std::string printer = std::string("Short ") + c.name;
    const std::string out = AddFilePrinter(printer);
    HANDLE h = Open(printer);
    const auto good = Pattern(2500);
    const DWORD first = Spool(h, "good", good);
    ASSERT_TRUE(host::StartSpooler());
    ASSERT_TRUE(host::WaitForJob(first, kWait));
    ASSERT_EQ(FileBytes(out), good);

    // The job is taken while it spools, before Spool returns its id; it is ended short once the client
    // has ended it (a delete before would refuse the client's page end).
    std::atomic<bool> spooled{false};
    passmon::State().onWrite = [&](DWORD call) {
      if (call != 2) return;
      EXPECT_TRUE(WaitFor([&] { return spooled.load(); }));
      c.atSecondOffer(Recorded().startJobIds.back());
    };
    Spool(h, "ended short", Pattern(9000));
    spooled = true;
    ClosePrinter(h);
    if (c.stopSpooler) {
      ASSERT_TRUE(WaitFor([] {
        const auto taken = Recorded().taken;
        return std::find(taken.begin(), taken.end(), 0u) != taken.end();
      }));
      host::StopSpooler();
    }
    ASSERT_TRUE(WaitFor([] {
      const auto calls = Recorded().calls;
      return std::count(calls.begin(), calls.end(), "end") == 2;
    }));
    host::StopSpooler();
    EXPECT_EQ(FileBytes(out), good);
    EXPECT_FALSE(std::filesystem::exists(host::FileInProgressPath(out)));
    EXPECT_EQ(host::ListJobs(printer).size(), c.stopSpooler ? 1u : 0u);
  }
}

TEST_F(SpoolerTest, PrintersWithoutALanguageMonitorTalkToThePortDirectly) {
  struct Case {
    const char* printer;
    std::string monitor;
  };
  const Case cases[] = {{"NoMonitor", ""}, {"MissingMonitor", "/nonexistent/libnothing.so"}};
  for (const Case& c : cases) {
    const std::string out = AddFilePrinter(c.printer, c.monitor);
    HANDLE h = Open(c.printer);
    auto data = Pattern(70000);
    DWORD id = Spool(h, "direct", data);
    ClosePrinter(h);
    ASSERT_TRUE(host::StartSpooler());
    ASSERT_TRUE(host::WaitForJob(id, kWait)) << c.printer;
    host::StopSpooler();
    EXPECT_EQ(FileBytes(out), data) << c.printer;
  }
  EXPECT_TRUE(Recorded().calls.empty());
}

TEST_F(SpoolerTest, PrintedJobsStayWhenThePrinterKeepsThem) {
  AddFilePrinter("Keeper");
  ASSERT_TRUE(host::SetPrinterAttributes("Keeper", PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS));
  HANDLE h = Open("Keeper");
  auto data = Pattern(100);
  DWORD id = Spool(h, "kept", data);
  ClosePrinter(h);
  ASSERT_TRUE(host::StartSpooler());
  ASSERT_TRUE(host::WaitForJob(id, kWait));
  host::StopSpooler();
  auto jobs = host::ListJobs("Keeper");
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].state, "printed");
  EXPECT_TRUE(jobs[0].status & JOB_STATUS_PRINTED);
  std::vector<std::uint8_t> bytes;
  EXPECT_TRUE(host::SpoolBytes(id, &bytes));
  EXPECT_EQ(bytes, data);
}

TEST_F(SpoolerTest, TheJobRunsWithItsClientsRightsUntilTheMonitorRevertsToTheSpooler) {
  if (!host::CanSwitchClientIdentity()) GTEST_SKIP() << "needs root to switch file-system identity";
  const std::string out = AddFilePrinter("Client");
  // A file only root may read: the client must not get at it while the job runs as the client.
  const std::string secret = dir_ + "/secret";
  int fd = ::open(secret.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ::close(fd);
  ::chmod(dir_.c_str(), 0755);
  // The port's file is opened as the client too, so the client must be able to write it.
  fd = ::open(out.c_str(), O_WRONLY | O_CREAT, 0666);
  ASSERT_GE(fd, 0);
  ::fchmod(fd, 0666);
  ::close(fd);
  passmon::State().clientFile = secret;

  host::SetClientIdentity(host::ClientIdentity{65534, 65534});
  HANDLE h = Open("Client");
  DWORD id = Spool(h, "as nobody", Pattern(10));
  ClosePrinter(h);
  host::SetClientIdentity(host::SpoolerIdentity());

  ASSERT_TRUE(host::StartSpooler());
  ASSERT_TRUE(host::WaitForJob(id, kWait));
  host::StopSpooler();
  auto r = Recorded();
  EXPECT_EQ(r.fsuidAtStart, 65534u);
  EXPECT_EQ(r.clientFileErrno, EACCES);
  EXPECT_EQ(r.fsuidAfterRevert, 0u);
  EXPECT_EQ(r.fsuidAtEnd, 65534u);
}

TEST_F(SpoolerTest, TokensComeBackOnceAndCarryTheClient) {
  host::SetClientIdentity(host::ClientIdentity{4321, 1234});
  HANDLE token = RevertToPrinterSelf();
  ASSERT_NE(token, nullptr);
  EXPECT_EQ(host::CurrentClientIdentity().uid, host::SpoolerIdentity().uid);
  EXPECT_TRUE(ImpersonatePrinterClient(token));
  EXPECT_EQ(host::CurrentClientIdentity().uid, 4321u);
  EXPECT_EQ(host::CurrentClientIdentity().gid, 1234u);
  SetLastError(0xDEAD);
  EXPECT_FALSE(ImpersonatePrinterClient(token));  // given back already
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(ImpersonatePrinterClient(nullptr));
}

TEST_F(SpoolerTest, JobControlsOfTheMonitorSide) {
  HANDLE h = Open("Quilo Tessel Card Printer");
  DWORD id = Spool(h, "controlled", Pattern(10));
  DWORD needed = 0;
  EXPECT_FALSE(GetJobW(h, id, 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<std::uint8_t> buffer(needed);
  ASSERT_TRUE(GetJobW(h, id, 1, buffer.data(), needed, &needed));
  auto* info = reinterpret_cast<JOB_INFO_1W*>(buffer.data());
  EXPECT_EQ(info->JobId, id);
  EXPECT_EQ(host::Utf8(info->pDocument), "controlled");
  EXPECT_EQ(host::Utf8(info->pDatatype), "RAW");
  if (host::SpoolerIdentity().uid == 0) {
    EXPECT_EQ(host::Utf8(info->pUserName), "root");
  }

  EXPECT_TRUE(SetJobW(h, id, 0, nullptr, JOB_CONTROL_RESTART));
  EXPECT_TRUE(host::ListJobs()[0].status & JOB_STATUS_RESTART);
  EXPECT_TRUE(SetJobW(h, id, 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED));
  SetLastError(0xDEAD);
  EXPECT_FALSE(SetJobW(h, id + 100, 0, nullptr, JOB_CONTROL_DELETE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(SetJobW(h, id, 0, nullptr, JOB_CONTROL_CANCEL));
  EXPECT_TRUE(host::ListJobs().empty());  // not printing: gone at once
  ClosePrinter(h);
}

}  // namespace

namespace {

TEST_F(SpoolerTest, AnotherProcessSeesTheJobsAndDeletesOneWhilePrinting) {
  AddFilePrinter("Shared");
  host::SetDespoolChunk(100);
  HANDLE h = Open("Shared");
  DWORD id = Spool(h, "from afar", Pattern(1000));
  ClosePrinter(h);
  const std::string tool = std::string(JOB_TOOL_PATH) + " " + host::SystemRoot();
  FILE* list = popen((tool + " list").c_str(), "r");
  ASSERT_NE(list, nullptr);
  char line[256] = {};
  ASSERT_NE(fgets(line, sizeof line, list), nullptr);
  pclose(list);
  EXPECT_EQ(std::string(line), std::to_string(id) + " queued from afar\n");

  passmon::State().onWrite = [&](DWORD call) {
    if (call == 2) {
      EXPECT_EQ(std::system((tool + " delete " + std::to_string(id)).c_str()), 0);
    }
  };
  ASSERT_TRUE(host::StartSpooler());
  ASSERT_TRUE(host::WaitForJob(id, kWait));
  host::StopSpooler();
  auto r = Recorded();
  EXPECT_EQ(r.offered.size(), 2u);
  EXPECT_TRUE(r.endJobStatus & JOB_STATUS_DELETING);
  EXPECT_TRUE(host::ListJobs().empty());
}

}  // namespace

namespace {

TEST_F(SpoolerTest, PrintToFileMovesThePrinterToAFilePort) {
  const std::string out = dir_ + "/default.prn";
  ASSERT_TRUE(host::PrintToFile(host::DefaultPrinterName(), out));
  ASSERT_TRUE(host::SetPrinterMonitor(host::DefaultPrinterName(), ""));
  EXPECT_EQ(host::PortDevice("FILE:"), "file:" + out);
  HANDLE h = Open(host::DefaultPrinterName());
  auto data = Pattern(3000);
  DWORD id = Spool(h, "to file", data);
  ClosePrinter(h);
  ASSERT_TRUE(host::StartSpooler());
  ASSERT_TRUE(host::WaitForQueueEmpty(host::DefaultPrinterName(), kWait));
  host::StopSpooler();
  EXPECT_EQ(FileBytes(out), data);
  EXPECT_TRUE(host::WaitForJob(id, 0));  // printed and gone
}

}  // namespace

namespace {

// Progress a queue window or a waiting client reads while the port takes the job.
TEST_F(SpoolerTest, PagesAndBytesPrintedMoveAsThePortTakesTheJob) {
  AddFilePrinter("Progress");
  host::SetDespoolChunk(500);
  HANDLE h = Open("Progress");
  std::u16string doc = u"three pages", raw = u"RAW";
  DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
  const DWORD id = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(id, 0u);
  auto page = Pattern(1000);
  for (int n = 0; n < 3; ++n) {
    DWORD written = 0;
    ASSERT_TRUE(StartPagePrinter(h));
    ASSERT_TRUE(WritePrinter(h, page.data(), static_cast<DWORD>(page.size()), &written));
    ASSERT_TRUE(EndPagePrinter(h));
  }
  ASSERT_TRUE(EndDocPrinter(h));
  struct Seen {
    std::uint64_t bytes;
    DWORD pages, infoPages;
  };
  std::vector<Seen> seen;
  passmon::State().onWrite = [&](DWORD) {
    const auto jobs = host::ListJobs("Progress");
    ASSERT_EQ(jobs.size(), 1u);
    DWORD needed = 0;
    GetJobW(h, id, 1, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetJobW(h, id, 1, buffer.data(), needed, &needed));
    seen.push_back({jobs[0].bytesPrinted, jobs[0].pagesPrinted,
                    reinterpret_cast<const JOB_INFO_1W*>(buffer.data())->PagesPrinted});
  };
  ASSERT_TRUE(host::StartSpooler());
  ASSERT_TRUE(host::WaitForJob(id, kWait));
  host::StopSpooler();
  ClosePrinter(h);
  // Each offer of 500 bytes is looked at before the port takes it.
  ASSERT_EQ(seen.size(), 6u);
  for (std::size_t n = 0; n < seen.size(); ++n) {
    EXPECT_EQ(seen[n].bytes, 500u * n) << "offer " << n;
    EXPECT_EQ(seen[n].pages, n / 2) << "offer " << n;
    EXPECT_EQ(seen[n].infoPages, n / 2) << "offer " << n;
  }
}

// Files written in the folder `watch` looks at whose names start with `prefix`, as the kernel reports them
// (each record is written to a file of its own name beside it, then renamed into place).
std::size_t FilesWritten(int watch, const std::string& prefix) {
  std::size_t count = 0;
  alignas(inotify_event) char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(watch, buffer, sizeof buffer);
    if (got <= 0) return count;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->len && std::string(event->name).rfind(prefix, 0) == 0) ++count;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

// A long job on a slow printer: another process follows it from the record, which is stored now and then
// rather than at each of its thousand chunks.
TEST_F(SpoolerTest, AJobOfManyChunksIsStoredNowAndThenAndAnotherProcessSeesItMove) {
  testsupport::FastClock clock;  // instant: the printer's slowness below is platform time only
  AddFilePrinter("Slow");
  constexpr std::size_t kChunk = 100, kChunks = 1000;
  host::SetDespoolChunk(kChunk);
  HANDLE h = Open("Slow");
  const DWORD id = Spool(h, "many chunks", Pattern(kChunk * kChunks));
  ClosePrinter(h);
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  const std::string jobs = host::RootFolderPath(host::RootFolder::Spool) + "/jobs";
  ASSERT_GE(inotify_add_watch(watch, jobs.c_str(), IN_CLOSE_WRITE), 0);
  const std::string tool = std::string(JOB_TOOL_PATH) + " " + host::SystemRoot() + " progress " + std::to_string(id);
  struct Seen {
    DWORD call;
    std::uint64_t bytes;
  };
  std::vector<Seen> afar;
  passmon::State().onWrite = [&](DWORD call) {
    Sleep(100);  // each chunk takes the printer a tenth of a second
    if (call % 250 != 0) return;
    FILE* progress = popen(tool.c_str(), "r");
    ASSERT_NE(progress, nullptr);
    unsigned long long bytes = 0;
    EXPECT_EQ(std::fscanf(progress, "%llu", &bytes), 1);
    pclose(progress);
    afar.push_back({call, bytes});
  };
  ASSERT_TRUE(host::StartSpooler());
  ASSERT_TRUE(host::WaitForJob(id, kWait));
  host::StopSpooler();
  const std::size_t stores = FilesWritten(watch, std::to_string(id) + ".job.");
  ::close(watch);

  EXPECT_EQ(Recorded().offered.size(), kChunks);
  // About one store per second of the printer's time (a hundred), against one per chunk.
  EXPECT_GE(stores, 50u);
  EXPECT_LE(stores, 150u);
  // The other process is never more than a second of the printer's time (ten chunks) and one chunk behind.
  ASSERT_EQ(afar.size(), kChunks / 250);
  for (const Seen& seen : afar) {
    const std::uint64_t taken = (seen.call - 1) * kChunk;
    EXPECT_LE(seen.bytes, taken) << "at chunk " << seen.call;
    EXPECT_GE(seen.bytes + 11 * kChunk, taken) << "at chunk " << seen.call;
  }
}

}  // namespace
