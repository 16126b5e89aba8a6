// Jobs kept in the system root: a record and a spool file per job, shared by every process that
// uses the root. Changes happen under the spool lock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "win/types.h"

namespace spooler {

enum class JobState { Spooling, Queued, Printing, Printed };

struct JobRecord {
  DWORD id = 0;
  std::string printer;
  std::string document;
  std::string datatype;
  DWORD status = 0;  // JOB_STATUS_* bits
  JobState state = JobState::Spooling;
  std::int64_t ownerPid = 0;  // the process spooling or despooling it
  std::uint32_t uid = 0;      // the client that submitted it
  std::uint32_t gid = 0;
  std::uint64_t size = 0;
  DWORD pages = 0;  // set when the document ends; the page ends are kept beside (page_ends.h)
  std::uint64_t bytesPrinted = 0;  // taken by the port so far
  DWORD pagesPrinted = 0;
  std::uint64_t submittedMs = 0;  // Unix time
  // Spooled while this process's spooler runs: its despool thread may take it before the document
  // ends and offer the data as it arrives.
  bool live = false;
  std::string statusText;  // what the job waits for, shown as its status text; empty: nothing

  bool operator==(const JobRecord&) const = default;
};

std::string SpoolFilePath(DWORD id);
std::string PageEndsPath(DWORD id);
// Assigns the id, writes the record, an empty spool file and an empty list of page ends.
bool CreateJob(JobRecord* record);
bool LoadJob(DWORD id, JobRecord* out);
// Runs `change` on the stored record under the lock and stores it again when it changed (with the
// progress this process holds in memory); the change may ask for the job to be removed instead (record
// and spool file). false when the job does not exist.
enum class JobChange { Keep, Remove };
bool ChangeJob(DWORD id, const std::function<JobChange(JobRecord&)>& change);
// Progress of a job this process prints, held in memory between writes of its record: readers in this
// process see every chunk the port takes, other processes see it as often as the record is stored.
void NoteProgress(DWORD id, std::uint64_t bytesPrinted, DWORD pagesPrinted);
void ForgetProgress(DWORD id);
std::vector<JobRecord> ListJobs(const std::string& printer);  // all printers when empty; by id
// Takes the oldest queued job of one of the printers for this process (or a live job this process is
// still spooling) and marks it printing; none while an older job is being spooled and printed by
// another process. Jobs whose printing or spooling process died are removed.
bool ClaimNextJob(const std::vector<std::string>& printers, JobRecord* out);
// Delete/cancel: a job that a live process is spooling or printing is marked deleting and that
// process finishes it; any other job goes at once.
bool DeleteJob(DWORD id);
bool ProcessAlive(std::int64_t pid);
// The printers whose port is `port`.
std::vector<std::string> PrintersOnPort(const std::string& port);
// A job other than `except` that a live process is printing on a printer of the port; 0 when none.
DWORD JobPrintingOnPort(const std::string& port, DWORD except);
// The job that `job` waits for among `jobs` (by id): the latest earlier one on one of the printers that
// is still to print or printing (not paused, not left by a process that died); 0 when none.
DWORD JobAhead(const std::vector<JobRecord>& jobs, const std::vector<std::string>& printers, DWORD job);
// Tells at the cost of a stat whether a job's record may have changed since it was held: a record is
// only ever replaced whole (renamed over) or removed, so the file held open is then no longer the file
// of that name. Holding it open keeps its identity from passing to another file meanwhile.
class RecordWatch {
 public:
  RecordWatch() = default;
  ~RecordWatch() { Release(); }
  RecordWatch(const RecordWatch&) = delete;
  RecordWatch& operator=(const RecordWatch&) = delete;

  // Holds the record as it is now, before the caller reads it; false when the job has none.
  bool Hold(DWORD id);
  // True unless a record is held that is still the job's record.
  bool Changed() const;
  void Release();

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace spooler
