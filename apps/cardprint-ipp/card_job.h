// A PAPPL job printed as a card job: its pages gathered as card sides, then drawn through GDI into the
// driver, spooled and printed by the platform's spooler and language monitor, and followed to its end.
#pragma once

#include <pappl/pappl.h>

namespace cardipp {

class HeldJobs;
// The user that answers the monitor's messages for every job of the process.
void UseHeldJobs(HeldJobs* held);

bool StartCardJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device);
bool StartCardPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device, unsigned page);
bool WriteCardLine(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device, unsigned y,
                   const unsigned char* line);
bool EndCardPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device, unsigned page);
bool EndCardJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device);

}  // namespace cardipp
