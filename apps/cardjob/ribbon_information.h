// The ribbon information file that the language monitor writes at every job start and the renderer reads
// at the first page, and a job start to have it written when a job will not reach the printer itself.
#pragma once

#include <functional>
#include <string>

#include "printer_connection.h"

namespace cardprint {

// The file in the shared folder the system uses for it (which depends on the system's version string).
std::string RibbonInformationPath();
bool RibbonInformationPresent();
// Something that is no regular file (a folder, say) stands at the file's place: the monitor cannot replace
// it, and tells so in a message box that leaves the job going on, but the renderer learns no ribbon.
bool RibbonInformationBlocked();

enum class JobStartResult {
  Done,         // the printer was asked; the ribbon information is written
  Unreachable,  // the port could not start the job: no device answers
  Cancelled,    // a printer error at the job start was answered by cancelling
  Failed,       // the spooler refused the job
};

// Sends an empty job through the running spooler: the printer's language monitor starts it at the port,
// asks the printer for its ribbon and model and writes the ribbon information; the job, carrying no
// data, then leaves. Whatever happens, the job is not left in the queue. Message boxes of the job start
// go to the installed user; `cancelled` tells whether it cancelled.
JobStartResult RunJobStart(const PrinterConnection& printer, const std::function<bool()>& cancelled,
                           std::string* error);

}  // namespace cardprint
