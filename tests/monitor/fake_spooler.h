// The spooler calls the monitor makes, answered by the tests (the unit tests link no spooler).
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "win/types.h"

namespace monitortest {

struct JobControlCall {
  DWORD jobId;
  DWORD command;
};

struct FakeSpooler {
  std::vector<JobControlCall> jobControls;
  std::vector<std::u16string> openedPrinters;
  int closedPrinters = 0;
  DWORD jobStatus = 0;          // JOB_STATUS_* of every job
  DWORD printerAttributes = 0;  // PRINTER_ATTRIBUTE_*
  int reverts = 0;
  std::vector<HANDLE> impersonations;
  std::recursive_mutex mutex;

  bool HasControl(DWORD command) {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    for (const auto& c : jobControls) {
      if (c.command == command) return true;
    }
    return false;
  }
};

FakeSpooler& Spooler();
void ResetSpooler();
HANDLE FakeToken();

}  // namespace monitortest
