// Jobs in a document format the card printer cannot print. PAPPL 1.3 checks document-format against a list
// in the printer's own attributes, which the driver's formats never reach, so it answers such a Print-Job
// with successful-ok; the job is cancelled as it is made, saying why, instead of aborting later unexplained.
#pragma once

#include <pappl/pappl.h>

#include <string>

namespace cardipp {

// Whether the printer's document-format-supported names the format.
bool FormatPrintable(pappl_printer_t* printer, const char* format);

// The job-state-message of a job cancelled for its format.
std::string UnprintableFormatMessage(const char* format);

// From now on every job made in a format its printer does not offer is cancelled at once; stopped before the
// system is deleted.
void CancelUnprintableJobs(pappl_system_t* system);
void StopCancellingUnprintableJobs();

}  // namespace cardipp
