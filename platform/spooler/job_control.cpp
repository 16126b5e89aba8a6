/*
 * Reports a job to a monitor and carries out its commands. Both calls resolve the printer handle
 * first and accept a job only when its record names that handle's printer. The report is built by
 * one layout routine run twice, to measure and then to fill; commands alter the stored record
 * through the job store and then send a notification.
 */
#include "platform/spooler/job_control.h"

#include <pwd.h>

#include <ctime>
#include <cstring>

#include "platform/spooler/despooler.h"
#include "platform/spooler/info_packing.h"
#include "platform/spooler/job_store.h"
#include "platform/spooler/printer_handles.h"
#include "win/errors.h"

namespace spooler {
namespace {

// Falls back to the number as text, such as "1234", when the user has no entry or the entry does
// not fit the buffer. The name is returned as a copy because `found` points into local storage.
std::string UserName(std::uint32_t uid) {
  passwd entry{};
  passwd* found = nullptr;
  char buffer[1024];
  if (getpwuid_r(static_cast<uid_t>(uid), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
    return found->pw_name;
  return std::to_string(uid);
}

SYSTEMTIME UtcTime(std::uint64_t unixMs) {
  SYSTEMTIME st{};
  std::time_t seconds = static_cast<std::time_t>(unixMs / 1000);
  std::tm tm{};
  // A time that cannot be converted gives all zeros.
  if (!gmtime_r(&seconds, &tm)) return st;
  // The C library counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
  st.wYear = static_cast<WORD>(tm.tm_year + 1900);
  st.wMonth = static_cast<WORD>(tm.tm_mon + 1);
  st.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  st.wDay = static_cast<WORD>(tm.tm_mday);
  st.wHour = static_cast<WORD>(tm.tm_hour);
  st.wMinute = static_cast<WORD>(tm.tm_min);
  st.wSecond = static_cast<WORD>(tm.tm_sec);
  st.wMilliseconds = static_cast<WORD>(unixMs % 1000);
  return st;
}

}  // namespace

DWORD GetJobInfo1(HANDLE printer, DWORD jobId, BYTE* buffer, DWORD size, DWORD* needed) {
  PrinterHandle* h = LookupHandle(printer);
  if (!h) return ERROR_INVALID_HANDLE;
  if (!needed) return ERROR_INVALID_PARAMETER;
  JobRecord job;
  if (!LoadJob(jobId, &job) || job.printer != h->printer) return ERROR_INVALID_PARAMETER;
  // Looked up once, outside the layout, so both passes use the same name and reach the same size.
  const std::string userName = UserName(job.uid);
  auto layout = [&](BYTE* base) {
    Packer pack(base, sizeof(JOB_INFO_1W));
    JOB_INFO_1W info{};
    info.JobId = job.id;
    info.pPrinterName = pack.Text(Wide(job.printer));
    info.pMachineName = pack.Text(u"");
    info.pUserName = pack.Text(Wide(userName));
    info.pDocument = pack.Text(Wide(job.document));
    info.pDatatype = pack.Text(Wide(job.datatype));
    info.pStatus = job.statusText.empty() ? nullptr : pack.Text(Wide(job.statusText));
    info.Status = job.status;
    info.Priority = 1;
    info.Position = 1;
    info.TotalPages = job.pages;
    info.PagesPrinted = job.pagesPrinted;
    info.Submitted = UtcTime(job.submittedMs);
    // Copied last, because its pointers are known only once the texts are placed.
    if (base) std::memcpy(base, &info, sizeof info);
    return pack.size();
  };
  *needed = static_cast<DWORD>(layout(nullptr));
  // The size needed is already stored by now, so the caller can come back with a large enough
  // buffer.
  if (!buffer || size < *needed) return ERROR_INSUFFICIENT_BUFFER;
  layout(buffer);
  return 0;
}

DWORD ControlJob(HANDLE printer, DWORD jobId, DWORD command) {
  PrinterHandle* h = LookupHandle(printer);
  if (!h) return ERROR_INVALID_HANDLE;
  JobRecord job;
  if (!LoadJob(jobId, &job) || job.printer != h->printer) return ERROR_INVALID_PARAMETER;
  bool found = false;
  switch (command) {
    // Command 0 only checks the handle and the job.
    case 0:
      return 0;
    case JOB_CONTROL_DELETE:
    case JOB_CONTROL_CANCEL:
      found = DeleteJob(jobId);
      break;
    case JOB_CONTROL_PAUSE:
    case JOB_CONTROL_RESUME:
    case JOB_CONTROL_RESTART:
    case JOB_CONTROL_SENT_TO_PRINTER:
    case JOB_CONTROL_LAST_PAGE_EJECTED:
      // Sent-to-printer matches none of the tests below, so it alters nothing and succeeds if the
      // job exists. A paused job is passed over by ClaimNextJob until the bit is cleared.
      found = ChangeJob(jobId, [command](JobRecord& r) {
        if (command == JOB_CONTROL_PAUSE) r.status |= JOB_STATUS_PAUSED;
        if (command == JOB_CONTROL_RESUME) r.status &= ~static_cast<DWORD>(JOB_STATUS_PAUSED);
        if (command == JOB_CONTROL_RESTART) r.status |= JOB_STATUS_RESTART;
        if (command == JOB_CONTROL_LAST_PAGE_EJECTED) r.status |= JOB_STATUS_PRINTED;
        return JobChange::Keep;
      });
      break;
    default:
      return ERROR_INVALID_PARAMETER;
  }
  // The check above ran without the lock, so the job may have gone since; a failed write ends here
  // as well.
  if (!found) return ERROR_INVALID_PARAMETER;
  NotifyJobQueued();
  return 0;
}

}  // namespace spooler
