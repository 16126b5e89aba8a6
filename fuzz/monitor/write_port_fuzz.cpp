// WritePort under arbitrary input: valid job streams cut anywhere reach the port byte for byte; any bytes at
// all never crash, hang or overflow.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/scripted_user.h"
#include "monitor/monitor_table.h"
#include "monitor/port_record.h"
#include "tests/monitor/fake_lower_port.h"
#include "tests/monitor/test_streams.h"

namespace {

MONITOR gTable;
host::ScriptedUser* gUser = nullptr;

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  host::SetClockScale(host::kInstantClock);
  gUser = new host::ScriptedUser();
  host::InstallUser(gUser);
  cardmonitor::InitializeMonitor(nullptr, &gTable);
}

cardmonitor::PortRecord* OpenStarted() {
  monitortest::ResetFake();
  HANDLE handle = nullptr;
  std::u16string port = u"USB001";
  if (!gTable.pfnOpenPortEx(port.data(), nullptr, &handle, monitortest::FakeTable())) std::abort();
  auto* record = static_cast<cardmonitor::PortRecord*>(handle);
  record->flags |= cardmonitor::kPortStarted;
  return record;
}

// Offers like the spooler; the chunk sizes come from the fuzz input. Bounded, so a parser that stops taking
// bytes shows up as a failure rather than a hang.
std::size_t Feed(cardmonitor::PortRecord* record, const std::string& stream, const uint8_t* cuts, size_t cutCount) {
  std::size_t position = 0;
  std::size_t k = 0;
  std::size_t idle = 0;
  std::string buffer;
  while (position < stream.size()) {
    std::size_t chunk = cutCount == 0 ? 4096 : 1 + (cuts[k++ % cutCount] * 37u) % 6000u;
    chunk = std::min(chunk, stream.size() - position);
    buffer.assign(stream, position, chunk);
    DWORD taken = 0;
    gTable.pfnWritePort(record, reinterpret_cast<BYTE*>(buffer.data()), static_cast<DWORD>(chunk), &taken);
    if (taken > chunk) std::abort();
    position += taken;
    idle = taken == 0 ? idle + 1 : 0;
    if (idle > 4) std::abort();  // nothing taken again and again: the job would hang
  }
  return position;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpOnce();
  cardmonitor::PortRecord* record = OpenStarted();
  if (size > 0 && (data[0] & 1) == 0) {
    static const std::string card = monitortest::Join(monitortest::YmckoCardPieces());
    Feed(record, card, data + 1, size - 1);
    if (monitortest::Fake().Stream() != card) std::abort();
  } else {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    Feed(record, bytes, data, size > 16 ? 16 : size);
    // Whatever the port got is a subsequence of the input (stray bytes are only ever dropped).
    std::string sent = monitortest::Fake().Stream();
    std::size_t at = 0;
    for (char c : sent) {
      at = bytes.find(c, at);
      if (at == std::string::npos) std::abort();
      ++at;
    }
  }
  gTable.pfnClosePort(record);
  return 0;
}
