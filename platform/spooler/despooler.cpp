#include "platform/spooler/despooler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <map>
#include <set>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/clock.h"
#include "host/port.h"
#include "platform/port/port_config.h"
#include "platform/spooler/impersonation.h"
#include "platform/spooler/info_packing.h"
#include "platform/spooler/job_store.h"
#include "platform/spooler/live_jobs.h"
#include "platform/spooler/page_ends.h"
#include "platform/spooler/port_links.h"
#include "platform/spooler/port_ownership.h"
#include "platform/spooler/printer_store.h"
#include "win/spooler.h"

namespace spooler {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);

struct Despooler {
  std::mutex mutex;
  std::condition_variable wake;
  bool running = false;
  bool stopping = false;
  std::uint64_t generation = 0;  // bumped by every notification
  std::thread manager;
  std::map<std::string, std::thread> portThreads;  // by upper-case port name
};

Despooler& State() {
  static auto* state = new Despooler();
  return *state;
}

std::atomic<std::size_t> g_chunk{kDespoolChunk};

// Jobs offered whole whose EndDocPort is running: the port keeps what such a job wrote.
std::mutex g_wholeMutex;
std::set<DWORD>& OfferedWholeJobs() {
  static auto* jobs = new std::set<DWORD>();
  return *jobs;
}

bool OfferedWhole(DWORD jobId) {
  std::lock_guard<std::mutex> lock(g_wholeMutex);
  return OfferedWholeJobs().count(jobId) != 0;
}

// Says, while the job's EndDocPort runs, whether the job was offered whole.
struct WholeWhileEnding {
  DWORD id;
  bool whole;
  WholeWhileEnding(DWORD jobId, bool offeredWhole) : id(jobId), whole(offeredWhole) {
    std::lock_guard<std::mutex> lock(g_wholeMutex);
    if (whole) OfferedWholeJobs().insert(id);
  }
  ~WholeWhileEnding() {
    std::lock_guard<std::mutex> lock(g_wholeMutex);
    if (whole) OfferedWholeJobs().erase(id);
  }
};

bool Stopping() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().stopping;
}

// A pause in platform time that a stop cuts short.
void Pause(DWORD platformMs) {
  const double scale = host::ClockScale();
  double realMs = std::isfinite(scale) && scale > 0 ? platformMs / scale : 0.0;
  auto wait = std::chrono::microseconds(static_cast<long long>(std::max(1000.0, realMs * 1000.0)));
  std::unique_lock<std::mutex> lock(State().mutex);
  State().wake.wait_for(lock, wait, [] { return State().stopping; });
}

std::string Upper(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

void MarkError(DWORD id, bool error) {
  AsSpooler self;
  ChangeJob(id, [error](JobRecord& r) {
    if (error) r.status |= JOB_STATUS_ERROR;
    else r.status &= ~static_cast<DWORD>(JOB_STATUS_ERROR);
    return JobChange::Keep;
  });
}

// Whether the spooler must stop offering this job's data (it was deleted or is to restart). Asked at
// every chunk: the record is read again only when it was replaced since it was last read.
class OfferCheck {
 public:
  explicit OfferCheck(DWORD id) : id_(id) {}
  bool MustStop() {
    AsSpooler self;
    if (!record_.Changed()) return false;
    JobRecord now;
    if (record_.Hold(id_) && LoadJob(id_, &now) && !(now.status & (JOB_STATUS_DELETING | JOB_STATUS_RESTART)))
      return false;
    record_.Release();  // and so asked again next time
    return true;
  }

 private:
  DWORD id_;
  RecordWatch record_;
};

// The port has taken the first bytes of the job: the job's progress, as GetJob tells it. This process
// sees it at once; the record gets it when a page is done, now and then, and at the end.
class ProgressNote {
 public:
  explicit ProgressNote(DWORD id) : id_(id), pageEnds_(PageEndsPath(id)) { Stored(); }
  ~ProgressNote() { ForgetProgress(id_); }
  ProgressNote(const ProgressNote&) = delete;
  ProgressNote& operator=(const ProgressNote&) = delete;

  void Taken(std::uint64_t bytes) {
    bytes_ = bytes;
    const DWORD pages = Note();
    const bool due = host::PlatformTimeMs() - platformAt_ >= kProgressStoreMs ||
                     std::chrono::steady_clock::now() - realAt_ >= std::chrono::milliseconds(kProgressStoreRealMs);
    if (pages == pages_ && !due) return;
    pages_ = pages;
    Store();
  }
  void Store() {
    Note();  // a page may have been noted as done since the port took its last bytes
    AsSpooler self;
    ChangeJob(id_, [](JobRecord&) { return JobChange::Keep; });  // stores what is held in memory
    Stored();
  }

 private:
  DWORD Note() {
    DWORD pages;
    {
      AsSpooler self;
      pages = pageEnds_.PagesWithin(bytes_);
    }
    NoteProgress(id_, bytes_, pages);
    return pages;
  }
  void Stored() {
    platformAt_ = host::PlatformTimeMs();
    realAt_ = std::chrono::steady_clock::now();
  }
  DWORD id_;
  PageEndsReader pageEnds_;
  std::uint64_t bytes_ = 0;
  DWORD pages_ = 0;
  double platformAt_ = 0;
  std::chrono::steady_clock::time_point realAt_;
};

enum class Ending { Done, Requeue };

void Finish(DWORD id, Ending ending, DWORD attributes) {
  ChangeJob(id, [&](JobRecord& r) {
    if (r.status & JOB_STATUS_DELETING) return JobChange::Remove;
    const DWORD keep = ~static_cast<DWORD>(JOB_STATUS_PRINTING | JOB_STATUS_ERROR);
    const bool spooling = (r.status & JOB_STATUS_SPOOLING) != 0;
    if (ending == Ending::Requeue || (r.status & JOB_STATUS_RESTART)) {
      // A job still spooling goes back to its client, to be taken again from its start.
      r.state = spooling ? JobState::Spooling : JobState::Queued;
      if (!spooling) r.ownerPid = 0;
      r.status &= keep & ~static_cast<DWORD>(JOB_STATUS_RESTART | JOB_STATUS_PRINTED);
      r.bytesPrinted = 0;
      r.pagesPrinted = 0;
      return JobChange::Keep;
    }
    // Its spool file could not be read while it spooled: nothing of it can be printed later either.
    if (spooling) return JobChange::Remove;
    if (!(attributes & PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS)) return JobChange::Remove;
    r.state = JobState::Printed;
    r.status = (r.status & keep) | JOB_STATUS_PRINTED;
    return JobChange::Keep;
  });
}

// Tells the client waiting in StartDocPrinterW on every way out of the job start.
struct StartReport {
  LiveJob* job;
  void Returned() {
    if (job) MarkStartReturned(*job);
    job = nullptr;
  }
  ~StartReport() { Returned(); }
};

// Offers the job to the port; returns how it ended. A live job's data is offered as the client writes
// it, until the client has ended the document and everything is offered.
Ending Despool(const PrinterRecord& printer, const JobRecord& job, LiveJob* live) {
  std::u16string printerName = Wide(printer.name);
  std::u16string document = Wide(job.document);
  std::u16string datatype = u"RAW";
  DOC_INFO_1W info{document.data(), nullptr, datatype.data()};

  if (live) MarkCurrent(*live);
  StartReport report{live};
  OfferCheck offering(job.id);
  for (;;) {
    if (Stopping()) return Ending::Requeue;
    if (offering.MustStop()) return Ending::Done;
    BOOL started = FALSE;
    DWORD openError = WithPort(printer, [&](const MONITOR& table, HANDLE port) {
      started = table.pfnStartDocPort &&
                table.pfnStartDocPort(port, printerName.data(), job.id, 1, reinterpret_cast<LPBYTE>(&info));
    });
    report.Returned();
    if (!openError && started) break;
    // As a spooler does, a port that refuses the job is asked again after a pause.
    MarkError(job.id, true);
    Pause(kStartDocRetryMs);
  }
  MarkError(job.id, false);

  int fd;
  {
    AsSpooler self;
    fd = ::open(SpoolFilePath(job.id).c_str(), O_RDONLY | O_CLOEXEC);
  }
  Ending ending = Ending::Done;
  WithPort(printer, [&](const MONITOR& table, HANDLE port) {
    std::vector<std::uint8_t> chunk(std::max<std::size_t>(1, g_chunk.load()));
    std::uint64_t offset = 0;
    bool failing = false;
    bool whole = false;
    int nothingTaken = 0;
    ProgressNote progress(job.id);
    while (fd >= 0) {
      if (Stopping()) {
        ending = Ending::Requeue;
        break;
      }
      if (offering.MustStop()) break;
      // Looked at before reading: data written before the end was noted is then surely in the file.
      const bool ended = !live || live->ended;
      const std::uint64_t seen = live ? Version(*live) : 0;
      ssize_t got = ::pread(fd, chunk.data(), chunk.size(), static_cast<off_t>(offset));
      if (got < 0) break;  // the spool file cannot be read: nothing more to offer
      if (got == 0) {
        whole = ended;
        if (ended) break;
        WaitForChange(*live, seen, kTailRecheckMs);
        continue;
      }
      DWORD taken = 0;
      if (!table.pfnWritePort || !table.pfnWritePort(port, chunk.data(), static_cast<DWORD>(got), &taken)) {
        if (!failing) MarkError(job.id, true);
        failing = true;
        Pause(kWriteRetryMs);
        continue;
      }
      taken = std::min<DWORD>(taken, static_cast<DWORD>(got));
      offset += taken;
      if (taken) progress.Taken(offset);
      // A port that keeps taking nothing shows as an error on the job, which a delete can end.
      nothingTaken = taken ? 0 : nothingTaken + 1;
      const bool stalled = nothingTaken >= kStalledOffers;
      if (failing != stalled) MarkError(job.id, stalled);
      failing = stalled;
      if (taken == 0) Pause(kNothingTakenRetryMs);
    }
    progress.Store();
    WholeWhileEnding said(job.id, whole);
    if (table.pfnEndDocPort) table.pfnEndDocPort(port);
  });
  if (fd >= 0) ::close(fd);
  return ending;
}

void PrintJob(const JobRecord& job) {
  // Without a registration the client has ended the document already: the spool file is whole.
  const std::shared_ptr<LiveJob> live = job.live ? FindLiveJob(job.id) : nullptr;
  PrinterRecord printer;
  if (!LoadPrinter(job.printer, &printer)) {
    if (live) MarkStartReturned(*live);  // the client need not wait for a start that cannot come
    Finish(job.id, Ending::Requeue, 0);
    return;
  }
  // The job runs with its client's rights until the monitor reverts to the spooler's own.
  const Identity self = ThreadIdentity();
  SwitchThreadIdentity(Identity{job.uid, job.gid});
  const Ending ending = Despool(printer, job, live.get());
  SwitchThreadIdentity(self);
  Finish(job.id, ending, printer.attributes);
}

// The jobs that wait for a port another process holds say so, and for which job: the one just ahead of
// each, which stays true until the waiting job itself is taken.
void NoteWaitingJobs(const std::string& port) {
  const std::vector<std::string> printers = PrintersOnPort(port);
  const std::vector<JobRecord> jobs = ListJobs("");
  for (const JobRecord& job : jobs) {
    const bool waits = job.state == JobState::Queued ||
                       (job.state == JobState::Spooling && job.live && job.ownerPid == ::getpid());
    if (!waits || std::find(printers.begin(), printers.end(), job.printer) == printers.end()) continue;
    const DWORD ahead = JobAhead(jobs, printers, job.id);
    const std::string text =
        "waiting for port " + port + (ahead ? " and for job " + std::to_string(ahead) : std::string());
    if (job.statusText == text) continue;
    AsSpooler self;
    ChangeJob(job.id, [&](JobRecord& r) {
      if (r.state == job.state) r.statusText = text;  // not when it was taken meanwhile
      return JobChange::Keep;
    });
  }
}

void PortLoop(std::string port) {
  Despooler& d = State();
  for (;;) {
    std::uint64_t seen;
    {
      std::lock_guard<std::mutex> lock(d.mutex);
      if (d.stopping) return;
      seen = d.generation;
    }
    JobRecord job;
    if (HoldPort(port)) {
      const bool claimed = ClaimNextJob(PrintersOnPort(port), &job);
      if (claimed) PrintJob(job);
      // Let go between jobs: the next one may be another process's.
      ReleasePort(port);
      if (claimed) continue;
    } else {
      NoteWaitingJobs(port);
    }
    std::unique_lock<std::mutex> lock(d.mutex);
    // Jobs queued by other processes are seen at the next poll.
    d.wake.wait_for(lock, kPollInterval, [&] { return d.stopping || d.generation != seen; });
  }
}

void ManagerLoop() {
  Despooler& d = State();
  for (;;) {
    std::uint64_t seen;
    {
      std::lock_guard<std::mutex> lock(d.mutex);
      seen = d.generation;
    }
    std::vector<std::string> ports;
    for (const PrinterRecord& p : ListPrinters()) ports.push_back(p.port);
    {
      std::unique_lock<std::mutex> lock(d.mutex);
      if (d.stopping) return;
      for (const std::string& port : ports) {
        const std::string key = Upper(port);
        if (!d.portThreads.count(key)) d.portThreads.emplace(key, std::thread(PortLoop, port));
      }
      // A job for a printer added since is announced: its port gets its thread at once.
      d.wake.wait_for(lock, kPollInterval * 10, [&] { return d.stopping || d.generation != seen; });
      if (d.stopping) return;
    }
  }
}

}  // namespace

bool StartDespooling() {
  if (!EnsureDefaultPrinter()) return false;
  host::SetJobOfferedWhole(OfferedWhole);
  Despooler& d = State();
  std::lock_guard<std::mutex> lock(d.mutex);
  if (d.running) return true;
  d.running = true;
  d.stopping = false;
  d.manager = std::thread(ManagerLoop);
  return true;
}

void StopDespooling() {
  Despooler& d = State();
  std::map<std::string, std::thread> threads;
  std::thread manager;
  {
    std::lock_guard<std::mutex> lock(d.mutex);
    if (d.running) {
      d.stopping = true;
      manager = std::move(d.manager);
    }
  }
  d.wake.notify_all();
  WakeLiveJobs();
  if (manager.joinable()) manager.join();
  {
    std::lock_guard<std::mutex> lock(d.mutex);
    threads.swap(d.portThreads);
  }
  for (auto& [port, thread] : threads) thread.join();
  {
    std::lock_guard<std::mutex> lock(d.mutex);
    d.running = false;
    d.stopping = false;
  }
  CloseAllPorts();
}

bool DespoolingRunning() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().running;
}

bool DespoolersTakingJobs() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().running && !State().stopping;
}

void NotifyJobQueued() {
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    ++State().generation;
  }
  State().wake.notify_all();
  WakeLiveJobs();
}

void SetDespoolChunk(std::size_t bytes) { g_chunk = bytes ? bytes : kDespoolChunk; }

}  // namespace spooler
