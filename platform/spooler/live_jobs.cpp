#include "platform/spooler/live_jobs.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "host/clock.h"
#include "host/system_root.h"
#include "platform/port/port_config.h"

namespace spooler {
namespace {

// Checks that no notification can reach (a delete from another process) are made this often.
constexpr double kRecheckRealMs = 20;

std::atomic<unsigned> g_startWaitRealMs{kJobStartWaitRealMs};

using Key = std::pair<std::string, DWORD>;  // root and job id: tests and hosts may change roots

std::mutex g_mutex;
std::map<Key, std::shared_ptr<LiveJob>>& Registry() {
  static auto* jobs = new std::map<Key, std::shared_ptr<LiveJob>>();
  return *jobs;
}

void Bump(LiveJob& job) {
  ++job.version;
  job.changed.notify_all();
}

// Whether the calling thread itself spools an earlier job on the job's port that is not ended: that job
// cannot end while this thread waits, so waiting for the port would only run into the time-out.
bool OwnJobAhead(const LiveJob& job) {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (const auto& [key, other] : Registry()) {
    if (other.get() == &job || other->root != job.root || other->client != job.client) continue;
    if (other->id < job.id && !other->ended && port::SamePortName(other->port, job.port)) return true;
  }
  return false;
}

// Real time to wait before the next look, for `platformMs` of platform time left.
std::chrono::microseconds Slice(double platformMs) {
  const double scale = host::ClockScale();
  double realMs = kRecheckRealMs;
  if (std::isfinite(scale) && scale > 0) realMs = std::clamp(platformMs / scale, 1.0, kRecheckRealMs);
  return std::chrono::microseconds(static_cast<long long>(realMs * 1000.0));
}

}  // namespace

std::shared_ptr<LiveJob> RegisterLiveJob(DWORD id, const std::string& port) {
  auto job = std::make_shared<LiveJob>();
  job->id = id;
  job->root = host::SystemRoot();
  job->port = port;
  job->client = std::this_thread::get_id();
  std::lock_guard<std::mutex> lock(g_mutex);
  Registry()[Key(job->root, id)] = job;
  return job;
}

std::shared_ptr<LiveJob> FindLiveJob(DWORD id) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto found = Registry().find(Key(host::SystemRoot(), id));
  return found == Registry().end() ? nullptr : found->second;
}

void NoteSpooled(LiveJob& job) {
  std::lock_guard<std::mutex> lock(job.mutex);
  Bump(job);
}

void EndSpooling(LiveJob& job) {
  {
    std::lock_guard<std::mutex> lock(job.mutex);
    job.ended = true;
    Bump(job);
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  auto found = Registry().find(Key(job.root, job.id));
  if (found != Registry().end() && found->second.get() == &job) Registry().erase(found);
}

void SetJobStartWaitRealMs(unsigned ms) { g_startWaitRealMs = ms; }

void WaitForJobStart(LiveJob& job, DWORD platformMs, const std::function<bool()>& giveUp,
                     const std::function<bool()>& behind) {
  const auto realWait = std::chrono::milliseconds(g_startWaitRealMs.load());
  double deadline = host::PlatformTimeMs() + platformMs;
  auto realDeadline = std::chrono::steady_clock::now() + realWait;
  std::unique_lock<std::mutex> lock(job.mutex);
  for (;;) {
    if (job.startReturned) return;
    // Once current, only the StartDocPort call is waited for, however long it takes.
    std::chrono::microseconds wait = Slice(std::numeric_limits<double>::max());
    if (!job.current) {
      // The checks read files and the registry: never with the job's lock held.
      lock.unlock();
      const bool stop = giveUp() || OwnJobAhead(job);
      const bool waitsBehind = !stop && behind();
      lock.lock();
      if (job.current) continue;
      if (stop) return;
      // Only the time spent behind another job counts: the next job is taken in a moment. Both clocks
      // must have run out, so a sped-up platform clock does not let the page overtake the job start.
      if (!waitsBehind) {
        deadline = host::PlatformTimeMs() + platformMs;
        realDeadline = std::chrono::steady_clock::now() + realWait;
      }
      const double left = deadline - host::PlatformTimeMs();
      if (left <= 0 && std::chrono::steady_clock::now() >= realDeadline) return;
      wait = Slice(std::max(left, kRecheckRealMs));
    }
    const std::uint64_t seen = job.version;
    job.changed.wait_for(lock, wait, [&] { return job.version != seen; });
  }
}

void MarkCurrent(LiveJob& job) {
  std::lock_guard<std::mutex> lock(job.mutex);
  job.current = true;
  Bump(job);
}

void MarkStartReturned(LiveJob& job) {
  std::lock_guard<std::mutex> lock(job.mutex);
  if (job.startReturned) return;
  job.startReturned = true;
  Bump(job);
}

std::uint64_t Version(LiveJob& job) {
  std::lock_guard<std::mutex> lock(job.mutex);
  return job.version;
}

void WaitForChange(LiveJob& job, std::uint64_t seen, unsigned realMs) {
  std::unique_lock<std::mutex> lock(job.mutex);
  job.changed.wait_for(lock, std::chrono::milliseconds(realMs), [&] { return job.version != seen; });
}

void WakeLiveJobs() {
  std::vector<std::shared_ptr<LiveJob>> jobs;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const auto& [key, job] : Registry()) jobs.push_back(job);
  }
  for (const auto& job : jobs) {
    std::lock_guard<std::mutex> lock(job->mutex);
    Bump(*job);
  }
}

}  // namespace spooler
