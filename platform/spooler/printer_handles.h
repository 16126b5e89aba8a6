// Open printer handles of this process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/spooler/job_store.h"
#include "platform/spooler/live_jobs.h"

#include "win/types.h"

namespace spooler {

struct PrinterHandle {
  std::string printer;  // the stored name (UTF-8)
  ACCESS_MASK access = 0;
  DWORD jobId = 0;      // the document being spooled through this handle
  int spoolFd = -1;
  int pageEndsFd = -1;
  RecordWatch record;  // the job's record as last found not deleted
  bool pageOpen = false;
  DWORD pages = 0;  // ended, each with its end noted
  std::uint64_t written = 0;
  std::shared_ptr<LiveJob> live;  // set while a running spooler may despool the job as it spools
};

HANDLE RegisterHandle(PrinterHandle* handle);
// null for a handle that is not open.
PrinterHandle* LookupHandle(HANDLE handle);
// Forgets the handle and returns its record for the caller to free; null when not open.
PrinterHandle* UnregisterHandle(HANDLE handle);

}  // namespace spooler
