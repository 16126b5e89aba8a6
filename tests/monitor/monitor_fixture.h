// Fixture of the monitor tests: a fresh system root, the clock sped up, a scripted user, a fake lower port.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/scripted_user.h"
#include "monitor/port_record.h"
#include "tests/monitor/fake_lower_port.h"
#include "tests/monitor/fake_spooler.h"
#include "tests/support/fast_clock.h"
#include "win/monitor.h"

namespace monitortest {

// Where the user closes the error message, the supervision looks a few times, a little apart, for the message
// thread's end. On the instant clock those looks take no time at all and a thread slowed by other work can
// be missed; at this speed they still last a few milliseconds.
class ClockForAClosedMessage : public testsupport::FastClock {
 public:
  ClockForAClosedMessage() : FastClock(200) {}
};

// What one WritePort call did.
struct WriteCall {
  DWORD offered = 0;
  DWORD taken = 0;
  BOOL result = FALSE;
  std::vector<std::string> writes;  // lower port writes made during the call
  std::vector<DWORD> sleeps;        // platform sleeps of the calling thread during the call
};

class MonitorTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens a port on the fake lower port through the monitor's table.
  cardmonitor::PortRecord* Open(const char16_t* port = u"USB001", const char16_t* printer = u"Card Printer");
  // Marks a job as running on the port without the job start (for the parser alone).
  static void Started(cardmonitor::PortRecord* record) { record->flags |= cardmonitor::kPortStarted; }

  // Offers bytes like the spooler: the rest again after every call, until all is taken (or maxCalls).
  std::vector<WriteCall> Offer(cardmonitor::PortRecord* record, const std::string& bytes, std::size_t chunk = 16384,
                               std::size_t maxCalls = 100000);
  WriteCall WriteOnce(cardmonitor::PortRecord* record, const std::string& bytes);

  // Sleeps of the calling thread since the last ClearSleeps.
  std::vector<DWORD> Sleeps() const;
  void ClearSleeps();

  MONITOR table_{};
  host::ScriptedUser user_;
  std::string root_;
  std::vector<cardmonitor::PortRecord*> opened_;
};

std::string Bytes(const std::vector<std::string>& writes);

}  // namespace monitortest
