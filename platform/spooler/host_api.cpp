/*
 * Offers the host program calls for printers, jobs, the despooler and the thread's client
 * identity, most of them thin layers over the spooler's stores. It caches nothing, so a call sees
 * what other processes have stored meanwhile. Edits of a printer go through one helper that loads,
 * changes and saves its record under the spool lock. The waiting calls poll the job records
 * instead of being signalled.
 */
#include <chrono>
#include <functional>
#include <thread>

#include "host/spooler.h"
#include "platform/port/port_config.h"
#include "platform/port/record_file.h"
#include "platform/spooler/despooler.h"
#include "platform/spooler/impersonation.h"
#include "platform/spooler/job_store.h"
#include "platform/spooler/live_jobs.h"
#include "platform/spooler/printer_store.h"
#include "win/spooler.h"

// The host calls work on the root's files as the spooler, whoever the calling thread acts for.
namespace host {
namespace {

const char* StateText(spooler::JobState state) {
  switch (state) {
    case spooler::JobState::Spooling: return "spooling";
    case spooler::JobState::Queued: return "queued";
    case spooler::JobState::Printing: return "printing";
    case spooler::JobState::Printed: return "printed";
  }
  // Reached only with a value outside the enumeration.
  return "";
}

// The condition is tested before the clock, so a timeout of 0 still checks once and a result that
// came during the last sleep counts. The call can overrun the timeout by one sleep and one run of
// the condition.
template <typename Done>
bool WaitUntil(unsigned timeoutMs, Done done) {
  // The steady clock keeps the wait the same length when the system time is changed.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// The lock spans load, change and save because the whole record is written back: an edit stored
// between the load and the save would otherwise be lost. An unknown printer gives false and
// `change` does not run.
bool ChangePrinter(const std::string& name, const std::function<void(spooler::PrinterRecord&)>& change) {
  spooler::AsSpooler self;
  if (!spooler::EnsureDefaultPrinter()) return false;
  recfile::Lock lock(spooler::SpoolLockPath());
  spooler::PrinterRecord record;
  if (!spooler::LoadPrinter(name, &record)) return false;
  change(record);
  return spooler::SavePrinter(record);
}

}  // namespace

std::string DefaultPrinterName() {
  spooler::AsSpooler self;
  return spooler::DefaultPrinter();  // read only: a root not made yet has the built-in printer to come
}
std::string BuiltInPrinterName() { return spooler::kDefaultPrinterName; }
bool SetDefaultPrinter(const std::string& name) {
  spooler::AsSpooler self;
  return spooler::EnsureDefaultPrinter() && spooler::SetDefaultPrinter(name);
}
bool EnsureDefaultPrinter() {
  spooler::AsSpooler self;
  return spooler::EnsureDefaultPrinter();
}
std::string DefaultMonitorPath() { return spooler::DefaultMonitorPath(); }

// Stores the printer first and binds its port second; a failed binding takes the printer out
// again, so a false result leaves no half-made printer on purpose.
bool AddPrinter(const PrinterSetup& setup, std::string* error) {
  spooler::AsSpooler self;
  spooler::PrinterRecord record;
  record.name = setup.name;
  record.port = setup.port;
  // The driver name is the built-in printer's, whatever the new printer is called.
  record.driverName = spooler::kDefaultPrinterName;
  record.monitorPath = setup.monitorPath;
  record.attributes = setup.attributes | PRINTER_ATTRIBUTE_LOCAL;
  // The parsed address itself is not used: parsing here only rejects a malformed one before
  // anything is stored.
  if (!setup.deviceUri.empty()) {
    port::DeviceAddress address;
    if (!port::ParseDeviceAddress(setup.deviceUri, &address, error)) return false;
  }
  if (!spooler::AddPrinter(record, error)) return false;
  if (!setup.deviceUri.empty() && !BindPort(setup.port, setup.deviceUri, error)) {
    spooler::RemovePrinter(setup.name);
    return false;
  }
  return true;
}

bool AddPrinter(const std::string& name, const std::string& port, const std::string& deviceUri, std::string* error) {
  PrinterSetup setup;
  setup.name = name;
  setup.port = port;
  setup.deviceUri = deviceUri;
  setup.monitorPath = spooler::DefaultMonitorPath();
  return AddPrinter(setup, error);
}

// Also the counterpart for printers made through either form of AddPrinter.
bool DeletePrinter(const std::string& name) {
  spooler::AsSpooler self;
  return spooler::RemovePrinter(name);
}

std::vector<std::string> ListPrinters() {
  spooler::AsSpooler self;
  std::vector<std::string> names;
  spooler::EnsureDefaultPrinter();
  for (const auto& p : spooler::ListPrinters()) names.push_back(p.name);
  return names;
}

// An empty port name is refused before any record is read.
bool SetPrinterPort(const std::string& printer, const std::string& port) {
  return !port.empty() && ChangePrinter(printer, [&](spooler::PrinterRecord& r) { r.port = port; });
}

bool SetPrinterMonitor(const std::string& printer, const std::string& monitorPath) {
  return ChangePrinter(printer, [&](spooler::PrinterRecord& r) { r.monitorPath = monitorPath; });
}

// The given bits replace the stored ones whole, so a bit that is to stay must be passed again.
bool SetPrinterAttributes(const std::string& printer, DWORD attributes) {
  return ChangePrinter(printer, [&](spooler::PrinterRecord& r) { r.attributes = attributes; });
}

// Binds the port before pointing the printer at it, so the printer never moves to a port whose
// binding failed: path "/tmp/a.bin" binds "file:/tmp/a.bin". The AsSpooler inside SetPrinterPort
// finds the thread already switched and does nothing.
bool PrintToFile(const std::string& printer, const std::string& path, const std::string& port) {
  spooler::AsSpooler self;
  return BindPort(port, "file:" + path) && SetPrinterPort(printer, port);
}

std::vector<JobEntry> ListJobs(const std::string& printer) {
  spooler::AsSpooler self;
  std::vector<JobEntry> entries;
  for (const auto& job : spooler::ListJobs(printer)) {
    JobEntry e;
    e.id = job.id;
    e.printer = job.printer;
    e.document = job.document;
    e.status = job.status;
    e.state = StateText(job.state);
    e.size = job.size;
    e.pages = job.pages;
    e.bytesPrinted = job.bytesPrinted;
    e.pagesPrinted = job.pagesPrinted;
    e.statusText = job.statusText;
    // A record can outlive the process named in it, so the pid is passed on only while that
    // process lives; 0 stands for no owner.
    e.owner = spooler::ProcessAlive(job.ownerPid) ? job.ownerPid : 0;
    entries.push_back(e);
  }
  return entries;
}

// True does not mean that the job is gone: one that a live process holds is only marked as
// deleting and still has its record. The notification is sent whatever the result.
bool DeleteJob(DWORD jobId) {
  spooler::AsSpooler self;
  const bool deleted = spooler::DeleteJob(jobId);
  spooler::NotifyJobQueued();
  return deleted;
}

// The record is loaded only to see that the job exists. It is removed before the spool file, so a
// spool file without a record belongs to no job.
bool SpoolBytes(DWORD jobId, std::vector<std::uint8_t>* bytes) {
  spooler::AsSpooler self;
  spooler::JobRecord job;
  if (!spooler::LoadJob(jobId, &job)) return false;
  return recfile::ReadBytes(spooler::SpoolFilePath(jobId), bytes, recfile::kSpoolFileLimit);
}

bool SpoolBytesAt(DWORD jobId, std::uint64_t offset, std::size_t most, std::vector<std::uint8_t>* bytes) {
  spooler::AsSpooler self;
  spooler::JobRecord job;
  if (!spooler::LoadJob(jobId, &job)) return false;
  return recfile::ReadBytesAt(spooler::SpoolFilePath(jobId), offset, most, bytes);
}

// A job without a record counts as finished, so true can also mean that it was deleted. Callers
// that need to know whether it printed must look at the job itself.
bool WaitForJob(DWORD jobId, unsigned timeoutMs) {
  return WaitUntil(timeoutMs, [&] {
    spooler::JobRecord job;
    return !spooler::LoadJob(jobId, &job) || job.state == spooler::JobState::Printed;
  });
}

// Records of printed jobs do not count, but paused ones do, so a paused job keeps this waiting
// until the timeout. An empty printer name covers all printers.
bool WaitForQueueEmpty(const std::string& printer, unsigned timeoutMs) {
  return WaitUntil(timeoutMs, [&] {
    for (const auto& job : spooler::ListJobs(printer))
      if (job.state != spooler::JobState::Printed) return false;
    return true;
  });
}

bool StartSpooler() { return spooler::StartDespooling(); }
void StopSpooler() { spooler::StopDespooling(); }
bool SpoolerRunning() { return spooler::DespoolingRunning(); }
void SetDespoolChunk(std::size_t bytes) { spooler::SetDespoolChunk(bytes); }
void SetJobStartWaitRealMs(unsigned ms) { spooler::SetJobStartWaitRealMs(ms); }

// Holds for the calling thread only and stays until it is set again.
void SetClientIdentity(ClientIdentity identity) {
  spooler::SwitchThreadIdentity(spooler::Identity{identity.uid, identity.gid});
}
// A thread that never set an identity gets the spooler's own.
ClientIdentity CurrentClientIdentity() {
  spooler::Identity id = spooler::ThreadIdentity();
  return ClientIdentity{id.uid, id.gid};
}
ClientIdentity SpoolerIdentity() {
  spooler::Identity id = spooler::SelfIdentity();
  return ClientIdentity{id.uid, id.gid};
}
bool CanSwitchClientIdentity() { return spooler::CanSwitchIdentity(); }

}  // namespace host
