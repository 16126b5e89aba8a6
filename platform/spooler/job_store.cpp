/*
 * Keeps each job as a record, a spool file and a list of page ends, named by its id. The record
 * alone decides whether a job exists, so it is written last and removed first. Changes read and
 * rewrite it under the spool lock; plain reads take no lock and rely on records being replaced
 * whole. Progress of jobs printed by this process sits in a map in memory and is laid over the
 * stored values when a job is read or changed.
 */
#include "platform/spooler/job_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>

#include "host/system_root.h"
#include "platform/port/port_config.h"
#include "platform/port/record_file.h"
#include "platform/spooler/printer_store.h"
#include "win/spooler.h"

namespace spooler {
namespace {

std::string JobsFolder() { return host::RootFolderPath(host::RootFolder::Spool) + "/jobs"; }
std::string RecordPath(DWORD id) { return JobsFolder() + "/" + std::to_string(id) + ".job"; }
std::string NextIdPath() { return host::RootFolderPath(host::RootFolder::Spool) + "/next_job_id"; }

const char* StateName(JobState state) {
  switch (state) {
    case JobState::Spooling: return "spooling";
    case JobState::Queued: return "queued";
    case JobState::Printing: return "printing";
    case JobState::Printed: return "printed";
  }
  return "spooling";
}

// Any unknown or missing name reads as spooling. Unless it is paused, such a job is removed by the
// next claim for its printer if no live process owns it.
JobState StateFromName(const std::string& name) {
  if (name == "queued") return JobState::Queued;
  if (name == "printing") return JobState::Printing;
  if (name == "printed") return JobState::Printed;
  return JobState::Spooling;
}

bool ReadJob(DWORD id, JobRecord* out) {
  recfile::Fields f;
  if (!recfile::Read(RecordPath(id), &f)) return false;
  out->id = id;
  out->printer = recfile::Get(f, "printer");
  out->document = recfile::Get(f, "document");
  out->datatype = recfile::Get(f, "datatype", "RAW");
  out->status = static_cast<DWORD>(recfile::GetNumber(f, "status"));
  out->state = StateFromName(recfile::Get(f, "state"));
  out->ownerPid = static_cast<std::int64_t>(recfile::GetNumber(f, "owner"));
  out->uid = static_cast<std::uint32_t>(recfile::GetNumber(f, "uid"));
  out->gid = static_cast<std::uint32_t>(recfile::GetNumber(f, "gid"));
  out->size = recfile::GetNumber(f, "size");
  out->pages = static_cast<DWORD>(recfile::GetNumber(f, "pages"));
  out->bytesPrinted = recfile::GetNumber(f, "bytes_printed");
  out->pagesPrinted = static_cast<DWORD>(recfile::GetNumber(f, "pages_printed"));
  out->submittedMs = recfile::GetNumber(f, "submitted");
  out->live = recfile::GetNumber(f, "live") != 0;
  out->statusText = recfile::Get(f, "status-text");
  return true;
}

bool WriteJob(const JobRecord& r) {
  recfile::Fields f;
  recfile::Set(&f, "printer", r.printer);
  recfile::Set(&f, "document", r.document);
  recfile::Set(&f, "datatype", r.datatype);
  recfile::SetNumber(&f, "status", r.status);
  recfile::Set(&f, "state", StateName(r.state));
  recfile::SetNumber(&f, "owner", static_cast<std::uint64_t>(r.ownerPid));
  recfile::SetNumber(&f, "uid", r.uid);
  recfile::SetNumber(&f, "gid", r.gid);
  recfile::SetNumber(&f, "size", r.size);
  recfile::SetNumber(&f, "pages", r.pages);
  recfile::SetNumber(&f, "bytes_printed", r.bytesPrinted);
  recfile::SetNumber(&f, "pages_printed", r.pagesPrinted);
  recfile::SetNumber(&f, "submitted", r.submittedMs);
  recfile::SetNumber(&f, "live", r.live ? 1 : 0);
  if (!r.statusText.empty()) recfile::Set(&f, "status-text", r.statusText);
  return recfile::WriteAtomic(RecordPath(r.id), f);
}

struct Progress {
  std::uint64_t bytes = 0;
  DWORD pages = 0;
};

// ChangeJob takes this mutex while it holds the spool lock, so code that holds the mutex must not
// wait for the spool lock.
std::mutex g_progressMutex;
std::map<DWORD, Progress>& ProgressInMemory() {
  static auto* progress = new std::map<DWORD, Progress>();
  return *progress;
}

// What the port has taken of a job this process prints, when it is ahead of the stored record.
void WithProgress(JobRecord* r) {
  // Another process's job, or one no longer printing, keeps its stored numbers even if an old
  // entry is still in the map.
  if (r->state != JobState::Printing || r->ownerPid != ::getpid()) return;
  std::lock_guard<std::mutex> lock(g_progressMutex);
  const auto it = ProgressInMemory().find(r->id);
  if (it == ProgressInMemory().end()) return;
  r->bytesPrinted = it->second.bytes;
  r->pagesPrinted = it->second.pages;
}

// Also clears up after a job that was only half created, so a file that is not there is no error.
void RemoveFiles(DWORD id) {
  ::unlink(RecordPath(id).c_str());  // first: without its record the job is gone
  ::unlink(SpoolFilePath(id).c_str());
  ::unlink(PageEndsPath(id).c_str());
}

std::vector<DWORD> JobIds() {
  std::vector<DWORD> ids;
  DIR* dir = ::opendir(JobsFolder().c_str());
  if (!dir) return ids;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    // Five characters are the shortest valid name, one digit and the suffix, as in "7.job".
    if (name.size() < 5 || name.compare(name.size() - 4, 4, ".job") != 0) continue;
    const std::string digits = name.substr(0, name.size() - 4);
    // Nine digits at most keep the number within a DWORD and std::stoul from overflowing.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
    ids.push_back(static_cast<DWORD>(std::stoul(digits)));
  }
  ::closedir(dir);
  // Folder entries come in no set order, while ClaimNextJob relies on ascending ids to take the
  // oldest job first.
  std::sort(ids.begin(), ids.end());
  return ids;
}

}  // namespace

bool ProcessAlive(std::int64_t pid) {
  if (pid <= 0) return false;
  // Signal 0 sends nothing and only tests for the process. EPERM means that it exists but belongs
  // to another user.
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
  // A killed process its parent has not yet waited for is gone all the same: it holds nothing.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  // Without a readable entry the answer of kill stands.
  if (!std::getline(stat, line)) return true;
  // The command name stands in parentheses and may itself contain spaces and parentheses, so the
  // last one is sought. In "42 (a) b) Z 1" the state is the Z two places after it; Z is a zombie
  // and X a dead process.
  const std::size_t name = line.rfind(')');
  return name == std::string::npos || name + 2 >= line.size() || (line[name + 2] != 'Z' && line[name + 2] != 'X');
}

std::string SpoolFilePath(DWORD id) { return JobsFolder() + "/" + std::to_string(id) + ".spl"; }
std::string PageEndsPath(DWORD id) { return JobsFolder() + "/" + std::to_string(id) + ".pages"; }

bool CreateJob(JobRecord* record) {
  if (!recfile::MakeDirectories(JobsFolder())) return false;
  recfile::Lock lock(SpoolLockPath());
  if (!lock.held()) return false;
  recfile::Fields counter;
  // Without a counter file the first id is 1.
  recfile::Read(NextIdPath(), &counter);
  DWORD id = static_cast<DWORD>(recfile::GetNumber(counter, "next", 1));
  // 0 means no job and JobIds passes over names longer than nine digits, so a counter of
  // 1000000000 starts again at 1.
  if (id == 0 || id > 999999999) id = 1;
  while (recfile::FileExists(RecordPath(id))) ++id;
  recfile::SetNumber(&counter, "next", id + 1);
  // The counter is stored before the job's files, so a failure further down skips this id instead
  // of handing it out twice.
  if (!recfile::WriteAtomic(NextIdPath(), counter)) return false;
  record->id = id;
  // The record comes last: once other processes can find the job, its two other files exist.
  if (!recfile::WriteBytesAtomic(SpoolFilePath(id), "", 0) || !recfile::WriteBytesAtomic(PageEndsPath(id), "", 0) ||
      !WriteJob(*record)) {
    RemoveFiles(id);
    return false;
  }
  return true;
}

bool LoadJob(DWORD id, JobRecord* out) {
  if (id == 0 || !ReadJob(id, out)) return false;
  WithProgress(out);
  return true;
}

// `change` runs with the spool lock held and sees the progress held in memory. False can also mean
// that the write failed.
bool ChangeJob(DWORD id, const std::function<JobChange(JobRecord&)>& change) {
  recfile::Lock lock(SpoolLockPath());
  JobRecord stored;
  if (id == 0 || !ReadJob(id, &stored)) return false;
  // `stored` stays as read, so the comparison at the end notices newer progress too: 4096 bytes
  // stored and 8192 in memory cause a write even if `change` alters nothing.
  JobRecord record = stored;
  WithProgress(&record);
  if (change(record) == JobChange::Remove) {
    RemoveFiles(id);
    return true;
  }
  // Every write is a rename in the shared root: an unchanged record is left as it is.
  return record == stored || WriteJob(record);
}

// Takes totals, not increments: each call replaces the entry before it.
void NoteProgress(DWORD id, std::uint64_t bytesPrinted, DWORD pagesPrinted) {
  std::lock_guard<std::mutex> lock(g_progressMutex);
  ProgressInMemory()[id] = Progress{bytesPrinted, pagesPrinted};
}

// Readers fall back to the stored record from here on, so progress that is to last must be stored
// first.
void ForgetProgress(DWORD id) {
  std::lock_guard<std::mutex> lock(g_progressMutex);
  ProgressInMemory().erase(id);
}

std::vector<JobRecord> ListJobs(const std::string& printer) {
  std::vector<JobRecord> jobs;
  for (DWORD id : JobIds()) {
    JobRecord record;
    // A job removed since the folder was read fails to load and is left out.
    if (LoadJob(id, &record) && (printer.empty() || record.printer == printer)) jobs.push_back(record);
  }
  return jobs;
}

// Walks the jobs from the lowest id up, with the lock held from the scan to the write, so that no
// other process claims the same job in between. A job that a live process is printing is passed
// over, not waited for.
bool ClaimNextJob(const std::vector<std::string>& printers, JobRecord* out) {
  recfile::Lock lock(SpoolLockPath());
  for (DWORD id : JobIds()) {
    JobRecord record;
    if (!ReadJob(id, &record)) continue;
    if (std::find(printers.begin(), printers.end(), record.printer) == printers.end()) continue;
    // Tested before the owner, so a paused job neither holds up later ones nor is removed here
    // when its process has died.
    if (record.status & JOB_STATUS_PAUSED) continue;
    // A job whose process died while printing it is gone with it: its card was spoiled, and printing it
    // again would print what was printed twice. So is one it died spooling: its document never ended.
    const bool inHand = record.state == JobState::Printing || record.state == JobState::Spooling;
    if (inHand && !ProcessAlive(record.ownerPid)) {
      RemoveFiles(id);
      continue;
    }
    // Only the spooling process can tell its despool thread that more data has come.
    const bool ownLive = record.state == JobState::Spooling && record.live && record.ownerPid == ::getpid() &&
                         !(record.status & JOB_STATUS_DELETING);
    // Jobs leave in the order they were submitted: another process's job that it prints as it spools
    // goes first.
    const bool othersLive = record.state == JobState::Spooling && record.live && record.ownerPid != ::getpid() &&
                            ProcessAlive(record.ownerPid) && !(record.status & JOB_STATUS_DELETING);
    // Ends the search instead of going on: if job 5 is such a job and job 6 is queued, 6 is not
    // claimed yet. Were 5 spooling without being live, 6 would be taken.
    if (othersLive) return false;
    if (record.state != JobState::Queued && !ownLive) continue;
    record.state = JobState::Printing;
    record.ownerPid = ::getpid();
    // An error mark and a status text left from before do not apply to the new attempt.
    record.status = (record.status | JOB_STATUS_PRINTING) & ~static_cast<DWORD>(JOB_STATUS_ERROR);
    record.statusText.clear();
    // The caller's record is filled only after the claim is stored; if storing fails, the next job
    // is tried.
    if (!WriteJob(record)) continue;
    *out = record;
    return true;
  }
  return false;
}

std::vector<std::string> PrintersOnPort(const std::string& port) {
  std::vector<std::string> names;
  for (const PrinterRecord& p : ListPrinters())
    if (port::SamePortName(p.port, port)) names.push_back(p.name);
  return names;
}

DWORD JobPrintingOnPort(const std::string& port, DWORD except) {
  const std::vector<std::string> printers = PrintersOnPort(port);
  for (const JobRecord& job : ListJobs("")) {
    // The state alone proves nothing: the record of a process that died still says printing until
    // a claim removes it.
    if (job.id == except || job.state != JobState::Printing || !ProcessAlive(job.ownerPid)) continue;
    if (std::find(printers.begin(), printers.end(), job.printer) != printers.end()) return job.id;
  }
  return 0;
}

// With 3 queued, 5 paused and 7 queued on these printers, job 9 waits for 7 and job 7 waits for 3.
DWORD JobAhead(const std::vector<JobRecord>& jobs, const std::vector<std::string>& printers, DWORD job) {
  DWORD ahead = 0;
  for (const JobRecord& r : jobs) {
    if (r.id >= job || r.state == JobState::Printed || (r.status & JOB_STATUS_PAUSED)) continue;
    if (std::find(printers.begin(), printers.end(), r.printer) == printers.end()) continue;
    // A queued job needs no living owner, since any process serving the printer may claim it.
    if (r.state != JobState::Queued && !ProcessAlive(r.ownerPid)) continue;
    ahead = std::max(ahead, r.id);
  }
  return ahead;
}

bool DeleteJob(DWORD id) {
  return ChangeJob(id, [](JobRecord& r) {
    // Decided inside the change, under the lock, so the job cannot be claimed between this test
    // and its removal.
    const bool inHand = (r.state == JobState::Printing || r.state == JobState::Spooling) && ProcessAlive(r.ownerPid);
    if (!inHand) return JobChange::Remove;
    r.status |= JOB_STATUS_DELETING;
    return JobChange::Keep;
  });
}

bool RecordWatch::Hold(DWORD id) {
  // Drops the earlier record first, so if the open fails nothing is held and Changed answers true.
  Release();
  if (id == 0) return false;
  path_ = RecordPath(id);
  fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  return fd_ >= 0;
}

bool RecordWatch::Changed() const {
  struct stat held {}, named {};
  // Whatever cannot be checked counts as changed, which makes the caller read again. A link count
  // of 0 means that the held file was removed or renamed over.
  if (fd_ < 0 || ::fstat(fd_, &held) != 0 || held.st_nlink == 0 || ::stat(path_.c_str(), &named) != 0) return true;
  // An inode number is unique only within its device, so both are compared.
  return held.st_ino != named.st_ino || held.st_dev != named.st_dev;
}

void RecordWatch::Release() {
  if (fd_ >= 0) ::close(fd_);
  // Marks nothing as held, so a second call cannot close a descriptor that has since been given
  // the same number.
  fd_ = -1;
}

}  // namespace spooler
