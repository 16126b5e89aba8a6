// The monitor side of jobs: reading a job's state and controlling it.
#pragma once

#include "win/spooler.h"
#include "win/types.h"

namespace spooler {

DWORD GetJobInfo1(HANDLE printer, DWORD jobId, BYTE* buffer, DWORD size, DWORD* needed);
DWORD ControlJob(HANDLE printer, DWORD jobId, DWORD command);

}  // namespace spooler
