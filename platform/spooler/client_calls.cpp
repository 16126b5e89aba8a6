#include "platform/spooler/client_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

#include "common/card_settings.h"
#include "host/driver_files.h"
#include "platform/port/record_file.h"
#include "platform/spooler/despooler.h"
#include "platform/spooler/impersonation.h"
#include "platform/spooler/info_packing.h"
#include "platform/spooler/job_store.h"
#include "platform/spooler/page_ends.h"
#include "platform/spooler/printer_handles.h"
#include "platform/spooler/printer_store.h"
#include "win/errors.h"

namespace spooler {
namespace {

bool EqualsIgnoringCase(const std::u16string& a, const char16_t* b) {
  std::u16string other(b);
  if (a.size() != other.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i] >= u'a' && a[i] <= u'z' ? a[i] - 32 : a[i];
    char16_t y = other[i] >= u'a' && other[i] <= u'z' ? other[i] - 32 : other[i];
    if (x != y) return false;
  }
  return true;
}

std::size_t DevmodeBytes(const DEVMODEW* dm) { return static_cast<std::size_t>(dm->dmSize) + dm->dmDriverExtra; }

// The job the handle spools is still in the store and not deleted. Asked at every write: the record is
// read again only when it was replaced since it was last read, by this process or another.
DWORD SpooledJob(PrinterHandle* h) {
  if (h->jobId == 0) return ERROR_SPL_NO_STARTDOC;
  if (!h->record.Changed()) return 0;
  JobRecord job;
  if (!h->record.Hold(h->jobId) || !LoadJob(h->jobId, &job) || (job.status & JOB_STATUS_DELETING)) {
    h->record.Release();  // and so asked again next time
    return ERROR_PRINT_CANCELLED;
  }
  return 0;
}

DWORD WriteError() { return errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT; }

// The spooling ends: the handle lets go of the job's files.
void CloseJobFiles(PrinterHandle* h) {
  ::close(h->spoolFd);
  if (h->pageEndsFd >= 0) ::close(h->pageEndsFd);
  h->spoolFd = -1;
  h->pageEndsFd = -1;
  h->record.Release();
  h->jobId = 0;
  h->pageOpen = false;
}

// With the spooler running, the job is printed while it spools: it becomes current on its port at once
// (or when the jobs ahead of it have left), and the monitor's StartDocPort for it has returned before
// the client goes on, so the first page sees what the job start recorded. Only the first attempt is
// waited for: a port that refuses the job is asked again later while the client spools on.
void StartAtPort(PrinterHandle* h, DWORD id) {
  PrinterRecord printer;
  if (!LoadPrinter(h->printer, &printer)) return;
  h->live = RegisterLiveJob(id, printer.port);
  // The despool thread may only take the job once it can find the registration.
  const bool marked = ChangeJob(id, [](JobRecord& r) {
    r.live = true;
    return JobChange::Keep;
  });
  if (!marked) return;
  NotifyJobQueued();
  const std::string port = printer.port;
  WaitForJobStart(
      *h->live, kJobStartWaitMs,
      [id] {
        JobRecord now;
        return !DespoolersTakingJobs() || !LoadJob(id, &now) || (now.status & JOB_STATUS_DELETING) != 0;
      },
      [id, port] { return JobPrintingOnPort(port, id) != 0; });
}

// The despool thread learns that no more data will come.
void EndLiveJob(PrinterHandle* h) {
  if (!h->live) return;
  EndSpooling(*h->live);
  h->live = nullptr;
}

}  // namespace

DWORD OpenPrinter(const WCHAR* name, const PRINTER_DEFAULTSW* defaults, HANDLE* out) {
  if (!out) return ERROR_INVALID_PARAMETER;
  *out = nullptr;
  if (!name || !*name) return ERROR_INVALID_PRINTER_NAME;
  if (!EnsureDefaultPrinter()) return ERROR_NOT_READY;
  PrinterRecord record;
  if (!LoadPrinter(Narrow(name), &record)) return ERROR_INVALID_PRINTER_NAME;
  auto* handle = new PrinterHandle();
  handle->printer = record.name;
  handle->access = defaults && defaults->DesiredAccess ? defaults->DesiredAccess : PRINTER_ACCESS_USE;
  *out = RegisterHandle(handle);
  return 0;
}

DWORD ClosePrinter(HANDLE handle) {
  PrinterHandle* h = LookupHandle(handle);
  if (!h) return ERROR_INVALID_HANDLE;
  // A document left open is ended, so what the client wrote is printed rather than lost.
  if (h->jobId) EndDoc(handle);
  delete UnregisterHandle(handle);
  return 0;
}

DWORD GetPrinterInfo2(HANDLE handle, BYTE* buffer, DWORD size, DWORD* needed) {
  PrinterHandle* h = LookupHandle(handle);
  if (!h) return ERROR_INVALID_HANDLE;
  if (!needed) return ERROR_INVALID_PARAMETER;
  PrinterRecord record;
  if (!LoadPrinter(h->printer, &record)) return ERROR_INVALID_PRINTER_NAME;
  std::vector<std::uint8_t> devmode;
  LoadDevmode(record.name, &devmode);
  const DWORD jobs = static_cast<DWORD>(ListJobs(record.name).size());

  auto layout = [&](BYTE* base) {
    Packer pack(base, sizeof(PRINTER_INFO_2W));
    PRINTER_INFO_2W info{};
    info.pPrinterName = pack.Text(Wide(record.name));
    info.pShareName = pack.Text(u"");
    info.pPortName = pack.Text(Wide(record.port));
    info.pDriverName = pack.Text(Wide(record.driverName));
    info.pComment = pack.Text(u"");
    info.pLocation = pack.Text(u"");
    info.pDevMode = reinterpret_cast<LPDEVMODEW>(pack.Bytes(devmode.data(), devmode.size(), 8));
    info.pSepFile = pack.Text(u"");
    info.pPrintProcessor = pack.Text(u"WinPrint");
    info.pDatatype = pack.Text(u"RAW");
    info.pParameters = pack.Text(u"");
    info.Attributes = record.attributes;
    info.Priority = 1;
    info.cJobs = jobs;
    if (base) std::memcpy(base, &info, sizeof info);
    return pack.size();
  };
  *needed = static_cast<DWORD>(layout(nullptr));
  if (!buffer || size < *needed) return ERROR_INSUFFICIENT_BUFFER;
  layout(buffer);
  return 0;
}

DWORD SetPrinterInfo2(HANDLE handle, const PRINTER_INFO_2W* info) {
  PrinterHandle* h = LookupHandle(handle);
  if (!h) return ERROR_INVALID_HANDLE;
  if (!info) return ERROR_INVALID_PARAMETER;
  recfile::Lock lock(SpoolLockPath());
  PrinterRecord record;
  if (!LoadPrinter(h->printer, &record)) return ERROR_INVALID_PRINTER_NAME;
  if (info->pDevMode) {
    const DEVMODEW* dm = info->pDevMode;
    // A public part without the panning fields is whole too.
    if (dm->dmSize < offsetof(DEVMODEW, dmPanningWidth) || DevmodeBytes(dm) > 64 * 1024) return ERROR_INVALID_PARAMETER;
    if (!SaveDevmode(record.name, dm, DevmodeBytes(dm))) return ERROR_CANTWRITE;
  }
  record.attributes = info->Attributes;
  if (!SavePrinter(record)) return ERROR_CANTWRITE;
  return 0;
}

DWORD GetDriverInfo2(HANDLE handle, BYTE* buffer, DWORD size, DWORD* needed) {
  PrinterHandle* h = LookupHandle(handle);
  if (!h) return ERROR_INVALID_HANDLE;
  if (!needed) return ERROR_INVALID_PARAMETER;
  PrinterRecord record;
  if (!LoadPrinter(h->printer, &record)) return ERROR_INVALID_PRINTER_NAME;
  const std::string render = DriverLibraryPath(host::DriverFileName(host::DriverFile::RenderLibrary).c_str());
  const std::string props = DriverLibraryPath(host::DriverFileName(host::DriverFile::PropsLibrary).c_str());
  auto layout = [&](BYTE* base) {
    Packer pack(base, sizeof(DRIVER_INFO_2W));
    DRIVER_INFO_2W info{};
    info.cVersion = 3;
    info.pName = pack.Text(Wide(record.driverName));
    info.pEnvironment = pack.Text(u"Linux");
    info.pDriverPath = pack.Text(Wide(render));
    info.pDataFile = pack.Text(Wide(DataFilePath()));
    info.pConfigFile = pack.Text(Wide(props));
    if (base) std::memcpy(base, &info, sizeof info);
    return pack.size();
  };
  *needed = static_cast<DWORD>(layout(nullptr));
  if (!buffer || size < *needed) return ERROR_INSUFFICIENT_BUFFER;
  layout(buffer);
  return 0;
}

DWORD StartDoc(HANDLE handle, const DOC_INFO_1W* info, DWORD* jobId, Identity client) {
  *jobId = 0;
  PrinterHandle* h = LookupHandle(handle);
  if (!h) return ERROR_INVALID_HANDLE;
  if (!info) return ERROR_INVALID_PARAMETER;
  if (h->jobId) return ERROR_INVALID_PRINTER_STATE;
  if (info->pDatatype && *info->pDatatype && !EqualsIgnoringCase(info->pDatatype, u"RAW"))
    return ERROR_INVALID_DATATYPE;
  // Printing to a file is what a port bound to "file:" is for.
  if (info->pOutputFile && *info->pOutputFile) return ERROR_NOT_SUPPORTED;
  JobRecord job;
  job.printer = h->printer;
  job.document = Narrow(info->pDocName);
  job.datatype = "RAW";
  job.status = JOB_STATUS_SPOOLING;
  job.ownerPid = ::getpid();
  job.uid = client.uid;
  job.gid = client.gid;
  job.submittedMs = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                   std::chrono::system_clock::now().time_since_epoch())
                                                   .count());
  if (!CreateJob(&job)) return ERROR_CANTWRITE;
  int fd = ::open(SpoolFilePath(job.id).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  int pageEndsFd = ::open(PageEndsPath(job.id).c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0 || pageEndsFd < 0) {
    if (fd >= 0) ::close(fd);
    if (pageEndsFd >= 0) ::close(pageEndsFd);
    DeleteJob(job.id);
    return ERROR_CANTWRITE;
  }
  h->jobId = job.id;
  h->spoolFd = fd;
  h->pageEndsFd = pageEndsFd;
  h->record.Release();
  h->pageOpen = false;
  h->pages = 0;
  h->written = 0;
  h->live = nullptr;
  *jobId = job.id;
  if (DespoolersTakingJobs()) StartAtPort(h, job.id);
  return 0;
}

DWORD StartPage(HANDLE handle) {
  PrinterHandle* h = LookupHandle(handle);
  if (!h) return ERROR_INVALID_HANDLE;
  if (DWORD error = SpooledJob(h)) return error;
  h->pageOpen = true;
  return 0;
}

DWORD EndPage(HANDLE handle) {
  PrinterHandle* h = LookupHandle(handle);
  if (!h) return ERROR_INVALID_HANDLE;
  if (DWORD error = SpooledJob(h)) return error;
  if (h->pageOpen) {
    // Not noted, the page stays open: the client may end it again.
    if (!WritePageEnd(h->pageEndsFd, h->pages, h->written)) return WriteError();
    ++h->pages;
  }
  h->pageOpen = false;
  return 0;
}

DWORD WriteData(HANDLE handle, const void* data, DWORD size, DWORD* written) {
  *written = 0;
  PrinterHandle* h = LookupHandle(handle);
  if (!h) return ERROR_INVALID_HANDLE;
  if (!data && size) return ERROR_INVALID_PARAMETER;
  if (DWORD error = SpooledJob(h)) return error;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  DWORD done = 0;
  while (done < size) {
    ssize_t n = ::write(h->spoolFd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const DWORD error = WriteError();
      *written = done;
      h->written += done;
      if (done && h->live) NoteSpooled(*h->live);
      return error;
    }
    done += static_cast<DWORD>(n);
  }
  *written = done;
  h->written += done;
  if (done && h->live) NoteSpooled(*h->live);
  return 0;
}

DWORD EndDoc(HANDLE handle) {
  PrinterHandle* h = LookupHandle(handle);
  if (!h) return ERROR_INVALID_HANDLE;
  if (!h->jobId) return ERROR_SPL_NO_STARTDOC;
  // A page left open ends with the document, noted before the despool thread learns of the end (a page
  // whose end could not be noted is still a page of the document).
  if (h->pageOpen) {
    WritePageEnd(h->pageEndsFd, h->pages, h->written);
    ++h->pages;
  }
  const DWORD id = h->jobId;
  const DWORD pages = h->pages;
  const std::uint64_t size = h->written;
  CloseJobFiles(h);
  bool deleted = false;
  ChangeJob(id, [&](JobRecord& job) {
    job.status &= ~static_cast<DWORD>(JOB_STATUS_SPOOLING);
    job.pages = pages;
    job.size = size;
    // Taken by the despool thread while it spooled: that thread finishes it, a deleted one too, so
    // the monitor's job end still sees the job.
    if (job.state == JobState::Printing) return JobChange::Keep;
    if (job.status & JOB_STATUS_DELETING) {
      deleted = true;
      return JobChange::Remove;
    }
    job.state = JobState::Queued;
    job.ownerPid = 0;
    return JobChange::Keep;
  });
  EndLiveJob(h);
  if (!deleted) NotifyJobQueued();
  return 0;
}

DWORD AbortDoc(HANDLE handle) {
  PrinterHandle* h = LookupHandle(handle);
  if (!h) return ERROR_INVALID_HANDLE;
  if (!h->jobId) return ERROR_SPL_NO_STARTDOC;
  const DWORD id = h->jobId;
  CloseJobFiles(h);
  // A job already printing is deleted as a user deletes it, so the monitor ends what the printer has
  // begun; any other job goes at once.
  ChangeJob(id, [](JobRecord& job) {
    if (job.state != JobState::Printing) return JobChange::Remove;
    job.status = (job.status | JOB_STATUS_DELETING) & ~static_cast<DWORD>(JOB_STATUS_SPOOLING);
    return JobChange::Keep;
  });
  EndLiveJob(h);
  NotifyJobQueued();
  return 0;
}

}  // namespace spooler
