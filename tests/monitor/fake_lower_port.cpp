/*
 * Answers port calls from the script in one FakeLowerPort and records what they bring. The
 * functions in gTable look the fake up through Fake() at each call, so the table stays valid when
 * ResetFake() puts a new one in place. A write stores the accepted bytes and may queue an answer,
 * which a later read takes from the front of the queue. The fake's mutex guards these calls and
 * the query helpers, but not the replacement itself, so no call may be running during ResetFake().
 */
#include "tests/monitor/fake_lower_port.h"

#include <cstring>
#include <memory>

#include "win/errors.h"
#include "win/last_error.h"

namespace monitortest {
namespace {

std::unique_ptr<FakeLowerPort> gFake;
// Its address serves as a port handle that isn't null; the value is never read.
int gPortToken = 0;

BOOL WINAPI FakeOpenPort(LPWSTR, PHANDLE handle) {
  FakeLowerPort& f = Fake();
  std::lock_guard<std::recursive_mutex> lock(f.mutex);
  // Counted before the failure check, so opens includes the attempts that fail.
  ++f.opens;
  if (f.openFails) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  *handle = &gPortToken;
  return TRUE;
}

BOOL WINAPI FakeClosePort(HANDLE) {
  std::lock_guard<std::recursive_mutex> lock(Fake().mutex);
  ++Fake().closes;
  return TRUE;
}

BOOL WINAPI FakeStartDocPort(HANDLE, LPWSTR, DWORD, DWORD, LPBYTE) {
  std::lock_guard<std::recursive_mutex> lock(Fake().mutex);
  ++Fake().startDocs;
  return TRUE;
}

BOOL WINAPI FakeEndDocPort(HANDLE) {
  std::lock_guard<std::recursive_mutex> lock(Fake().mutex);
  ++Fake().endDocs;
  return TRUE;
}

BOOL WINAPI FakeWritePort(HANDLE, LPBYTE buffer, DWORD length, LPDWORD written) {
  FakeLowerPort& f = Fake();
  std::lock_guard<std::recursive_mutex> lock(f.mutex);
  *written = 0;
  // With 2, two writes pass and each later one fails, as the count stays at 0; a negative count is
  // never lowered, so it never fails.
  if (f.writesBeforeFailure == 0) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  if (f.writesBeforeFailure > 0) --f.writesBeforeFailure;
  // With maxAccept 7, a write of 10 bytes records and reports 7 and still returns TRUE, so the
  // caller has to send the other 3.
  DWORD take = length < f.maxAccept ? length : f.maxAccept;
  std::string bytes(reinterpret_cast<const char*>(buffer), take);
  f.writes.push_back(bytes);
  *written = take;
  // Compares the accepted bytes, so a request cut short by maxAccept gets no status answer. A
  // scripted answer is queued even behind waiting reads; the standing one is added just when none
  // waits.
  if (bytes == "\x1b" "E 2\r") {
    if (!f.statusAnswers.empty()) {
      f.reads.push_back(f.statusAnswers.front());
      f.statusAnswers.pop_front();
    } else if (f.reads.empty() && !f.statusAnswer.empty()) {
      f.reads.push_back(f.statusAnswer);
    }
  } else if (auto it = f.answers.find(bytes); it != f.answers.end()) {
    f.reads.push_back(it->second);
  }
  return TRUE;
}

BOOL WINAPI FakeReadPort(HANDLE, LPBYTE buffer, DWORD size, LPDWORD read) {
  FakeLowerPort& f = Fake();
  std::lock_guard<std::recursive_mutex> lock(f.mutex);
  *read = 0;
  // Errors go first and leave the queued answers for later reads.
  if (!f.readErrors.empty()) {
    SetLastError(f.readErrors.front());
    f.readErrors.pop_front();
    return FALSE;
  }
  // Silence is a successful read of 0 bytes, not an error.
  if (f.reads.empty()) return TRUE;
  std::string answer = f.reads.front();
  f.reads.pop_front();
  // The answer has already left the queue, so whatever exceeds the buffer is lost.
  DWORD n = answer.size() < size ? static_cast<DWORD>(answer.size()) : size;
  std::memcpy(buffer, answer.data(), n);
  *read = n;
  return TRUE;
}

BOOL WINAPI FakeGetPrinterDataFromPort(HANDLE, DWORD code, LPWSTR, LPWSTR, DWORD, LPWSTR out, DWORD outSize,
                                       LPDWORD returned) {
  FakeLowerPort& f = Fake();
  std::lock_guard<std::recursive_mutex> lock(f.mutex);
  f.controlCodes.push_back(code);
  *returned = 0;
  if (code == IOCTL_USBPRINT_GET_LPT_STATUS || code == IOCTL_PAR_QUERY_INFORMATION) {
    // Runs before the status fields are looked at, so a change it makes already shows in this
    // answer. The mutex is recursive, so the callback may use the fake's own helpers.
    if (f.onStatusRead) f.onStatusRead(f);
    if (!f.statusReadable) {
      SetLastError(ERROR_GEN_FAILURE);
      return FALSE;
    }
    if (outSize >= 1) reinterpret_cast<BYTE*>(out)[0] = f.statusByte;
    *returned = 1;
    return TRUE;
  }
  return TRUE;
}

MONITOR gTable = [] {
  MONITOR t{};
  t.pfnOpenPort = FakeOpenPort;
  t.pfnStartDocPort = FakeStartDocPort;
  t.pfnWritePort = FakeWritePort;
  t.pfnReadPort = FakeReadPort;
  t.pfnEndDocPort = FakeEndDocPort;
  t.pfnClosePort = FakeClosePort;
  t.pfnGetPrinterDataFromPort = FakeGetPrinterDataFromPort;
  return t;
}();

}  // namespace

std::string FakeLowerPort::Stream(bool withoutStatusRequests) const {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  std::string all;
  for (const std::string& w : writes) {
    // Drops a write when it is exactly the request; one joined to other bytes stays in.
    if (withoutStatusRequests && w == "\x1b" "E 2\r") continue;
    all += w;
  }
  return all;
}

std::vector<std::string> FakeLowerPort::Writes() const {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  return writes;
}

std::size_t FakeLowerPort::CountWrites(const std::string& bytes) const {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  std::size_t n = 0;
  for (const std::string& w : writes) n += w == bytes;
  return n;
}

FakeLowerPort& Fake() {
  if (!gFake) gFake = std::make_unique<FakeLowerPort>();
  return *gFake;
}

// Destroys the old fake, so references taken from Fake() earlier must not be used again.
void ResetFake() { gFake = std::make_unique<FakeLowerPort>(); }

MONITOR* FakeTable() { return &gTable; }

}  // namespace monitortest
