// A small pass-through language monitor for the spooler's tests: it hands everything to the port
// monitor below, takes at most `maxTake` bytes per WritePort, and records what the spooler did.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "win/types.h"

#define PASS_MONITOR_API __attribute__((visibility("default")))

namespace passmon {

struct Record {
  // "open", "start", "write", "end", "close", "data", and "client:WHAT" noted by the test between them
  std::vector<std::string> calls;
  std::vector<std::string> startPrinters;
  std::vector<DWORD> startJobIds;
  std::vector<DWORD> startLevels;
  std::vector<std::string> startDocuments;
  std::vector<DWORD> offered;  // bytes offered per WritePort
  std::vector<DWORD> taken;
  DWORD endJobStatus = 0;      // GetJobW status seen at EndDocPort
  bool endJobFound = false;
  std::vector<std::vector<std::uint8_t>> valueNameBytes;  // each request name, bytes up to the first zero byte
  std::vector<std::u16string> valueNames;                  // and as UTF-16 up to the first zero unit
  std::uint32_t fsuidAtStart = 0, fsuidAfterRevert = 0, fsuidAtEnd = 0;
  int clientFileErrno = -1;    // errno of opening `clientFile` before reverting (0 = opened)
};

struct Control {
  std::mutex mutex;
  Record record;
  DWORD maxTake = 0xFFFFFFFF;
  int refuseStarts = 0;                  // StartDocPort calls to refuse before accepting
  std::function<void(DWORD call)> onWrite;  // runs at each WritePort (1-based count) before passing on
  std::string clientFile;                // opened in StartDocPort while still the client
  std::string answer = "ANSWER";         // what a request returns
  bool failRequests = false;             // requests fail with ERROR_BUSY
};

PASS_MONITOR_API Control& State();
PASS_MONITOR_API void Reset();
PASS_MONITOR_API std::uint32_t CurrentFsuid();
// Records what the test's client just did, in order with the spooler's calls.
PASS_MONITOR_API void NoteClient(const std::string& what);

}  // namespace passmon
