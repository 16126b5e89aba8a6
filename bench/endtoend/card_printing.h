// One card job through the application's GDI calls, as a Windows application prints it.
#pragma once

#include <string>

#include "card_jobs.h"
#include "win/types.h"

namespace endtoend {

// CreateDCW on the default printer with the job's record, StartDocW, then StartPage, the side's drawing
// and EndPage for every page, EndDoc. On failure the document is aborted and false returned with the
// reason; *jobId is the spooler's job either way (0 when none was started).
bool PrintCard(const CardJob& job, DWORD* jobId, std::string* error);

// Blocks (in real time, at most timeoutMs) until the default printer's queue is empty.
bool WaitUntilPrinted(unsigned timeoutMs);
// The same for one job, which looks at that job's record alone: the printed jobs that stay in the queue's
// records are not read again at every look, on the core the card is printed on.
bool WaitUntilJobPrinted(DWORD jobId, unsigned timeoutMs);

}  // namespace endtoend
