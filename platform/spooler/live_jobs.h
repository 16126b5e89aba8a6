// Jobs despooled while they are still being spooled: what the client's calls tell the port's despool
// thread (more data, the end of the document) and what the despool thread tells the client (the job is
// current on its port, its first StartDocPort has returned). A running spooler prints this way, so the
// monitor's job start (which asks the printer for its ribbon) happens before the renderer's first page.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "win/types.h"

namespace spooler {

// How long StartDocPrinterW waits, in platform time, for a job queued behind a busy port to become
// current. A job that waits longer still spools and is printed when the port is free; its first page
// then reads what the previous job's start recorded. A job that is next for its port waits without a
// time-out: its despool thread takes it at once, however fast the platform clock runs.
inline constexpr DWORD kJobStartWaitMs = 300000;
inline constexpr unsigned kJobStartWaitRealMs = 3000;  // and at least this long in real time
void SetJobStartWaitRealMs(unsigned ms);  // the real-time part; a test of the time-out itself sets 0

struct LiveJob {
  DWORD id = 0;
  std::string root;  // the system root the job lives in
  std::string port;
  std::thread::id client;  // the thread that spools it

  std::atomic<bool> ended{false};  // EndDocPrinter or AbortPrinter: no more data will come

  std::mutex mutex;
  std::condition_variable changed;
  std::uint64_t version = 0;  // bumped by every change, so a waiter never misses one
  bool current = false;       // the port's despool thread has taken it
  bool startReturned = false; // the first StartDocPort (or the giving up before it) has returned
};

// Registers a job of the current root spooled by the calling thread.
std::shared_ptr<LiveJob> RegisterLiveJob(DWORD id, const std::string& port);
// The registered job of the current root, or null (its spooling has ended, or it never was live).
std::shared_ptr<LiveJob> FindLiveJob(DWORD id);

// Client side.
void NoteSpooled(LiveJob& job);      // WritePrinter added data
void EndSpooling(LiveJob& job);      // no more data; forgets the registration
// Waits until the job's first StartDocPort has returned. While the job is not yet current the wait
// ends after `platformMs` of platform time spent `behind` another job, when `giveUp` says so (both
// checked a few times a second and at every change), or at once when the calling thread itself spools
// a job ahead of it on the same port.
void WaitForJobStart(LiveJob& job, DWORD platformMs, const std::function<bool()>& giveUp,
                     const std::function<bool()>& behind);

// Despool side.
void MarkCurrent(LiveJob& job);
void MarkStartReturned(LiveJob& job);
std::uint64_t Version(LiveJob& job);
// Waits until the version differs from `seen` or `realMs` of real time have passed.
void WaitForChange(LiveJob& job, std::uint64_t seen, unsigned realMs);

// Wakes every waiter so it looks again (a delete, a stop of the despoolers).
void WakeLiveJobs();

}  // namespace spooler
