// Tells the person, once, that the job waits for its port and for which job. The spooler keeps that as
// the job's status while a job of another program owns the port; the wait can begin while the job is
// still being drawn, so it is watched from a thread of its own.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "win/types.h"

namespace cardprint {

class WaitingNote {
 public:
  // `overLine`: a progress line may stand on the terminal, to be cleared first.
  explicit WaitingNote(bool overLine);
  ~WaitingNote();
  WaitingNote(const WaitingNote&) = delete;
  WaitingNote& operator=(const WaitingNote&) = delete;
  // The job once submitted; until then it is the job this process is spooling.
  void SetJob(DWORD jobId) { jobId_ = jobId; }

 private:
  void Watch();

  bool overLine_;
  std::atomic<DWORD> jobId_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace cardprint
