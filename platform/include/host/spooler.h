// The stand-in spooler, for hosts and tests: printers, ports, jobs, despooling and client identity.
// The spooler runs inside each process that prints; printers, port bindings, jobs and printer data live
// in the system root, so another process sees and can delete the same jobs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/port.h"
#include "win/types.h"

namespace host {

// "Quilo Tessel Card Printer" on USB001, bound to "sim:", created the first time a root is used; it
// stays, and is the default printer until another is made the default.
PLATFORM_API std::string BuiltInPrinterName();
PLATFORM_API bool EnsureDefaultPrinter();
// The root's default printer (the one with PRINTER_ATTRIBUTE_DEFAULT), which programs print on when no
// printer is named; the built-in one when none is marked (it was removed).
PLATFORM_API std::string DefaultPrinterName();
PLATFORM_API bool SetDefaultPrinter(const std::string& name);  // false when there is no such printer

struct PrinterSetup {
  std::string name;
  std::string port;
  std::string deviceUri;    // binds the port too when not empty
  std::string monitorPath;  // language monitor library; empty: the printer talks to the port monitor directly
  DWORD attributes = 0;     // PRINTER_ATTRIBUTE_* (PRINTER_ATTRIBUTE_LOCAL is always added)
};
// The default printer's language monitor: libcardmonitor.so of the build's library directory.
PLATFORM_API std::string DefaultMonitorPath();
PLATFORM_API bool AddPrinter(const PrinterSetup& setup, std::string* error = nullptr);
// With the default language monitor.
PLATFORM_API bool AddPrinter(const std::string& name, const std::string& port, const std::string& deviceUri,
                             std::string* error = nullptr);
PLATFORM_API bool DeletePrinter(const std::string& name);
PLATFORM_API std::vector<std::string> ListPrinters();
PLATFORM_API bool SetPrinterPort(const std::string& printer, const std::string& port);
PLATFORM_API bool SetPrinterMonitor(const std::string& printer, const std::string& monitorPath);
PLATFORM_API bool SetPrinterAttributes(const std::string& printer, DWORD attributes);
// Moves the printer to port `port` (default "FILE:") bound to "file:PATH": every byte despooled goes there.
PLATFORM_API bool PrintToFile(const std::string& printer, const std::string& path, const std::string& port = "FILE:");

struct JobEntry {
  DWORD id = 0;
  std::string printer;
  std::string document;
  DWORD status = 0;     // JOB_STATUS_*
  std::string state;    // "spooling", "queued", "printing", "printed"
  std::uint64_t size = 0;
  DWORD pages = 0;
  std::uint64_t bytesPrinted = 0;  // taken by the port so far
  DWORD pagesPrinted = 0;          // pages whose every byte the port has taken
  std::string statusText;          // what it waits for ("waiting for port USB001 and for job 3"); empty: nothing
  std::int64_t owner = 0;          // the live process spooling or printing it; 0: none
};
// Jobs of one printer, or of all when `printer` is empty, oldest first.
PLATFORM_API std::vector<JobEntry> ListJobs(const std::string& printer = "");
// As JOB_CONTROL_DELETE: a job being printed is marked deleting and ended by its despooler.
PLATFORM_API bool DeleteJob(DWORD jobId);
// The bytes spooled for a job so far (false when the job is gone).
PLATFORM_API bool SpoolBytes(DWORD jobId, std::vector<std::uint8_t>* bytes);
// A piece of them: at most `most` bytes from `offset` on, none past the end (false when the job is gone).
// A long job is read this way piece by piece, in constant memory.
PLATFORM_API bool SpoolBytesAt(DWORD jobId, std::uint64_t offset, std::size_t most, std::vector<std::uint8_t>* bytes);
// Wait in real time until the job is gone or printed (true) or the time is up (false).
PLATFORM_API bool WaitForJob(DWORD jobId, unsigned timeoutMs);
PLATFORM_API bool WaitForQueueEmpty(const std::string& printer, unsigned timeoutMs);

// Despooling runs only while started: without it jobs stay queued in the root (tests read them with
// SpoolBytes). While it runs, a job is printed as it spools: StartDocPrinterW makes the job current on
// its port (waiting, up to five minutes of platform time, for the jobs ahead of it to leave) and returns
// once the monitor's first StartDocPort for it has returned, whether it took the job or not (a refused
// start is asked again later, while the client spools on); the data reaches WritePort as it is written.
// StopSpooler ends the despool threads between two offers and closes every port; a job cut short is
// printed again from its start.
PLATFORM_API bool StartSpooler();
PLATFORM_API void StopSpooler();
PLATFORM_API bool SpoolerRunning();
// Bytes offered per WritePort call (0 = the default of 16384).
PLATFORM_API void SetDespoolChunk(std::size_t bytes);
// The least real time a job behind a busy port also waits before it spools on without its job start
// (3000 ms unless set), so a sped-up clock does not let its first page overtake the job ahead; a test of
// that time-out itself sets 0.
PLATFORM_API void SetJobStartWaitRealMs(unsigned ms);

// The client on whose behalf the calling thread makes its requests and jobs. In a process running
// as root the thread's file-system identity switches to it; otherwise it is recorded only.
struct ClientIdentity {
  std::uint32_t uid = 0;
  std::uint32_t gid = 0;
};
PLATFORM_API void SetClientIdentity(ClientIdentity identity);
PLATFORM_API ClientIdentity CurrentClientIdentity();  // the thread's identity now
PLATFORM_API ClientIdentity SpoolerIdentity();        // the process's own
PLATFORM_API bool CanSwitchClientIdentity();

}  // namespace host
