/*
 * A thread looks at the spooler's job list every 100 ms and writes one line to stderr once this
 * process's job reports that it waits for its port; the constructor starts the thread, and the
 * destructor wakes and joins it.
 */
#include "waiting_note.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "host/spooler.h"

namespace cardprint {
namespace {

// The note for a job's status text; empty when the status does not say the job waits for its port.
std::string WaitingNoteText(const std::string& status) {
  if (status.rfind("waiting for port ", 0) != 0) return "";
  return "cardprint: " + status + " (another process)";
}

}  // namespace

// thread_ is declared last, so the mutex, the flag and the job id exist before Watch runs.
WaitingNote::WaitingNote(bool overLine) : overLine_(overLine), thread_([this] { Watch(); }) {}

WaitingNote::~WaitingNote() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void WaitingNote::Watch() {
  constexpr auto kLook = std::chrono::milliseconds(100);
  const std::int64_t self = ::getpid();
  std::unique_lock<std::mutex> lock(mutex_);
  while (!wake_.wait_for(lock, kLook, [this] { return stopping_; })) {
    // Unlocked while the jobs are listed, so the destructor can set stopping_ without waiting for
    // the listing.
    lock.unlock();
    std::string note;
    const DWORD id = jobId_;
    for (const host::JobEntry& job : host::ListJobs())
      if (id != 0 ? job.id == id : job.owner == self && job.state == "spooling") note = WaitingNoteText(job.statusText);
    lock.lock();
    if (note.empty() || stopping_) continue;
    std::fprintf(stderr, "%s%s\n", overLine_ ? "\r\033[K" : "", note.c_str());
    return;
  }
}

}  // namespace cardprint
