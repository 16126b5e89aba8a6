// A port monitor of the tests' own: records every call and answers as scripted.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "win/monitor.h"
#include "win/types.h"

namespace monitortest {

struct FakeLowerPort {
  // Every pfnWritePort call, with the bytes the port accepted.
  std::vector<std::string> writes;
  // Answers queued for the next reads, one per read.
  std::deque<std::string> reads;
  // Written command -> answer queued at once (the printer answering a query).
  std::map<std::string, std::string> answers;
  // Answer to "\eE 2\r" when nothing else is queued; empty: silence.
  std::string statusAnswer = "\x06";
  // Answers to the next "\eE 2\r" requests, before statusAnswer.
  std::deque<std::string> statusAnswers;

  BYTE statusByte = 0x18;
  bool statusReadable = true;
  // Called for every status read (to let a test change the printer over time).
  std::function<void(FakeLowerPort&)> onStatusRead;
  std::vector<DWORD> controlCodes;

  // The next reads fail, one per entry, with these last errors.
  std::deque<DWORD> readErrors;
  int writesBeforeFailure = -1;  // -1: never fail
  DWORD maxAccept = 0xFFFFFFFFu; // a port that takes fewer bytes than offered
  bool openFails = false;
  int opens = 0, closes = 0, startDocs = 0, endDocs = 0;

  mutable std::recursive_mutex mutex;

  // All accepted bytes in order, optionally without the status requests.
  std::string Stream(bool withoutStatusRequests = true) const;
  std::vector<std::string> Writes() const;
  std::size_t CountWrites(const std::string& bytes) const;
};

// The current fake (one per test) and its table.
FakeLowerPort& Fake();
void ResetFake();
MONITOR* FakeTable();

}  // namespace monitortest
