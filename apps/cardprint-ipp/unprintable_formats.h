// Jobs in a document format the card printer cannot print. PAPPL 1.3 checks document-format against a list
// in the printer's own attributes, which the driver's formats never reach, so it answers such a Print-Job
// with successful-ok and aborts the job when it finds no filter for it, without a word: the job is told why.
#pragma once

#include <pappl/pappl.h>

#include <string>

namespace cardipp {

// Whether the printer's document-format-supported names the format.
bool FormatPrintable(pappl_printer_t* printer, const char* format);

// The job-state-message of a job in a format the printer does not offer.
std::string UnprintableFormatMessage(const char* format);

// From now on every job in a format its printer does not offer gets that message and the reason
// document-format-error as soon as it is made or its document arrives; stopped before the system is deleted.
void ExplainUnprintableJobs(pappl_system_t* system);
void StopExplainingUnprintableJobs();

}  // namespace cardipp
