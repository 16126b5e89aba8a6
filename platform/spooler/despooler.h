// Despooling: one thread per port hands the jobs of its printers to the port's monitor: StartDocPort,
// the spool file offered to WritePort in chunks (what the port did not take is offered again),
// EndDocPort. A job spooled while despooling runs in this process is taken as soon as its port is free,
// before its document has ended: its data is offered as the client writes it (see live_jobs.h). Runs
// only between StartDespooling and StopDespooling, so a host that merely spools (and tests that read
// spool files) keeps its jobs in the queue.
#pragma once

#include <cstddef>

#include "win/types.h"

namespace spooler {

// Pauses in platform time.
inline constexpr DWORD kStartDocRetryMs = 2000;  // after a refused StartDocPort
inline constexpr DWORD kWriteRetryMs = 1000;     // after a failed WritePort
inline constexpr DWORD kNothingTakenRetryMs = 100;
inline constexpr int kStalledOffers = 50;  // offers in a row that took nothing before the job shows an error
inline constexpr std::size_t kDespoolChunk = 16384;
// The port's progress is stored in the job's record when a page is done and otherwise at most once per
// this much platform or real time, whichever comes first: other processes show it and judge a stall by
// it, and a record rewritten at every chunk costs more than the chunk.
inline constexpr DWORD kProgressStoreMs = 1000;
inline constexpr unsigned kProgressStoreRealMs = 500;
// Real time between looks at a job that waits for its client's next data, for what no notification
// tells (a delete from another process); the client's writes wake it at once.
inline constexpr unsigned kTailRecheckMs = 50;

bool StartDespooling();
// Stops between two offers (a job cut short goes back to the queue, to be printed again from its
// start), then closes every port the spooler opened.
void StopDespooling();
bool DespoolingRunning();
// Running and not being stopped: a job started now is taken while it spools.
bool DespoolersTakingJobs();
// Wakes the despool threads and the live jobs' waiters: a job was queued or changed.
void NotifyJobQueued();
void SetDespoolChunk(std::size_t bytes);  // 0 restores the default

}  // namespace spooler
