/*
 * Builds the surroundings in which a monitor test runs and drives the monitor through its function
 * table. SetUp fills the table that the other methods call, and Open notes its ports in opened_
 * for TearDown to close, so a test that closes a port itself must take it off that list. WriteOnce
 * measures one write call, and Offer repeats it until the bytes are taken.
 */
#include "tests/monitor/monitor_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "host/clock.h"
#include "host/system_root.h"
#include "monitor/monitor_table.h"
#include "monitor/open_ports.h"
#include "win/threads.h"

namespace monitortest {

void MonitorTest::SetUp() {
  // mkdtemp replaces the six X characters in place, so it needs a writable buffer that ends in a
  // zero.
  std::string pattern = ::testing::TempDir() + "monitor-test-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back(0);
  ASSERT_NE(mkdtemp(buffer.data()), nullptr);
  root_ = buffer.data();
  host::SetSystemRoot(root_);
  ASSERT_TRUE(host::EnsureSystemRoot());
  host::SetClockScale(host::kInstantClock);
  ResetFake();
  ResetSpooler();
  host::InstallUser(&user_);
  ASSERT_TRUE(cardmonitor::InitializeMonitor(nullptr, &table_));
  // Comes last, so that a test's sleep log does not begin with sleeps from the set-up.
  ClearSleeps();
}

void MonitorTest::TearDown() {
  // Boxes still held by a test are let go first, so that none is open while the ports are closed.
  user_.ReleaseAll();
  for (cardmonitor::PortRecord* record : opened_) table_.pfnClosePort(record);
  host::InstallUser(nullptr);
  host::SetClockScale(1);
  host::SetSystemRoot("");
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

cardmonitor::PortRecord* MonitorTest::Open(const char16_t* port, const char16_t* printer) {
  HANDLE handle = nullptr;
  std::u16string portName(port);
  std::u16string printerName(printer);
  if (!table_.pfnOpenPortEx(portName.data(), printerName.data(), &handle, FakeTable())) return nullptr;
  auto* record = static_cast<cardmonitor::PortRecord*>(handle);
  opened_.push_back(record);
  return record;
}

WriteCall MonitorTest::WriteOnce(cardmonitor::PortRecord* record, const std::string& bytes) {
  WriteCall call;
  call.offered = static_cast<DWORD>(bytes.size());
  std::size_t writesBefore = Fake().Writes().size();
  std::size_t sleepsBefore = Sleeps().size();
  std::string copy = bytes;
  call.result = table_.pfnWritePort(record, reinterpret_cast<BYTE*>(copy.data()), call.offered, &call.taken);
  std::vector<std::string> writes = Fake().Writes();
  call.writes.assign(writes.begin() + static_cast<long>(writesBefore), writes.end());
  std::vector<DWORD> sleeps = Sleeps();
  call.sleeps.assign(sleeps.begin() + static_cast<long>(sleepsBefore), sleeps.end());
  return call;
}

std::vector<WriteCall> MonitorTest::Offer(cardmonitor::PortRecord* record, const std::string& bytes,
                                          std::size_t chunk, std::size_t maxCalls) {
  std::vector<WriteCall> calls;
  std::size_t position = 0;
  while (position < bytes.size() && calls.size() < maxCalls) {
    std::size_t n = std::min(chunk, bytes.size() - position);
    calls.push_back(WriteOnce(record, bytes.substr(position, n)));
    // Moves on by what was taken, not by what was offered: if 40 of 100 bytes are taken, the next
    // call starts at byte 40. A call that takes nothing is repeated, and only maxCalls ends that.
    position += calls.back().taken;
  }
  return calls;
}

std::vector<DWORD> MonitorTest::Sleeps() const {
  std::vector<DWORD> mine;
  // The log is shared by all threads, so sleeps of message threads have to be left out.
  DWORD self = GetCurrentThreadId();
  for (const host::SleepRecord& r : host::SleepLog()) {
    if (r.threadId == self) mine.push_back(r.milliseconds);
  }
  return mine;
}

void MonitorTest::ClearSleeps() { host::ClearSleepLog(); }

std::string Bytes(const std::vector<std::string>& writes) {
  std::string all;
  for (const std::string& w : writes) all += w;
  return all;
}

}  // namespace monitortest
