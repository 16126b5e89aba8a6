// The monitor's pass-through of a whole YMCKO card stream, beside a plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/scripted_user.h"
#include "monitor/monitor_table.h"
#include "monitor/port_record.h"
#include "tests/monitor/test_streams.h"
#include "win/monitor.h"

namespace {

// A printer that takes everything at once, is always ready and answers ACK. It copies what it gets, as a plain
// copy would; while gChunks is set it also notes the length of each write that carries the stream's own bytes.
std::vector<char> gSink;
std::size_t gSinkAt = 0;
int gPortToken = 0;
bool gAckDue = false;
std::vector<std::size_t>* gChunks = nullptr;
const char kStatusQuery[] = "\x1b" "E 2\r";

BOOL WINAPI SinkOpen(LPWSTR, PHANDLE handle) {
  *handle = &gPortToken;
  return TRUE;
}
BOOL WINAPI SinkClose(HANDLE) { return TRUE; }
BOOL WINAPI SinkWrite(HANDLE, LPBYTE bytes, DWORD length, LPDWORD written) {
  if (gSinkAt + length > gSink.size()) gSinkAt = 0;
  std::memcpy(gSink.data() + gSinkAt, bytes, length);
  gSinkAt += length;
  gAckDue = length == 5 && std::memcmp(bytes, kStatusQuery, 5) == 0;
  if (gChunks != nullptr && !gAckDue) gChunks->push_back(length);
  *written = length;
  return TRUE;
}
BOOL WINAPI SinkRead(HANDLE, LPBYTE buffer, DWORD, LPDWORD read) {
  *read = 0;
  if (gAckDue) {
    buffer[0] = 0x06;
    *read = 1;
    gAckDue = false;
  }
  return TRUE;
}
BOOL WINAPI SinkControl(HANDLE, DWORD, LPWSTR, LPWSTR, DWORD, LPWSTR out, DWORD, LPDWORD returned) {
  reinterpret_cast<BYTE*>(out)[0] = 0x18;
  *returned = 1;
  return TRUE;
}

// The test card: colour panels of long runs, a one-bit panel full of escape pairs (the parser's worst case).
const std::string& StressCard() {
  static const std::string stream = monitortest::Join(monitortest::YmckoCardPieces());
  return stream;
}

// Format 30 of a panel: runs of equal values (at most 127) as 0x80 + count and the value, single values as they are.
std::string EncodeColour(const std::vector<unsigned char>& values) {
  std::string out;
  for (std::size_t i = 0; i < values.size();) {
    std::size_t n = 1;
    while (i + n < values.size() && values[i + n] == values[i] && n < 127) ++n;
    if (n >= 2) out.push_back(static_cast<char>(0x80 + n));
    out.push_back(static_cast<char>(values[i]));
    i += n;
  }
  return out + "\r";
}

// Format 12: run groups of 2..127 equal bytes, literal groups of up to 31, every '[' of the data doubled.
std::string EncodeMono(const std::vector<unsigned char>& bytes) {
  auto data = [](unsigned char b) { return b == '[' ? std::string("[[") : std::string(1, static_cast<char>(b)); };
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t n = 1;
    while (i + n < bytes.size() && bytes[i + n] == bytes[i] && n < 127) ++n;
    if (n >= 2) {
      out.push_back(static_cast<char>(0x80 + n));
      out += data(bytes[i]);
      i += n;
      continue;
    }
    std::size_t start = i;
    while (i < bytes.size() && i - start < 31 && (i + 1 >= bytes.size() || bytes[i + 1] != bytes[i])) ++i;
    if (i == start) ++i;
    out.push_back(static_cast<char>(i - start));
    for (std::size_t k = start; k < i; ++k) out += data(bytes[k]);
  }
  return out + "\r";
}

// A photo card: colour panels that change from dot to dot, black text on white.
const std::string& PhotoCard() {
  static const std::string stream = [] {
    std::vector<std::string> pieces = monitortest::YmckoCardPieces();
    std::vector<unsigned char> values(1024 * 640);
    std::vector<unsigned char> mono(81920, 0);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<unsigned char>(((i % 640) / 7 + (i / 640) / 5 + (i * 2654435761u >> 29)) % 32);
    for (std::size_t line = 200; line < 300; ++line) {
      for (std::size_t b = 10; b < 70; ++b) mono[line * 80 + b] = static_cast<unsigned char>((line * 31 + b * 17) & 0xFF);
    }
    std::string colour = EncodeColour(values);
    std::string black = EncodeMono(mono);
    // The data pieces in order: yellow, magenta, cyan, black.
    int block = 0;
    for (std::string& piece : pieces) {
      if (piece.size() <= 1000) continue;
      piece = block++ < 3 ? colour : black;
    }
    return monitortest::Join(pieces);
  }();
  return stream;
}

// The test card's commands without their data blocks: what each port write costs beside the data it carries.
const std::string& CommandsOnly() {
  static const std::string stream = [] {
    std::string commands;
    for (const std::string& piece : monitortest::YmckoCardPieces())
      if (!piece.empty() && piece.back() == '\r' && piece.size() <= 1000) commands += piece;
    return commands;
  }();
  return stream;
}

const std::string& CardStream(int which) {
  return which == 0 ? StressCard() : which == 1 ? PhotoCard() : CommandsOnly();
}

MONITOR SinkTable() {
  MONITOR lower{};
  lower.pfnOpenPort = SinkOpen;
  lower.pfnClosePort = SinkClose;
  lower.pfnWritePort = SinkWrite;
  lower.pfnReadPort = SinkRead;
  lower.pfnGetPrinterDataFromPort = SinkControl;
  return lower;
}

// A USB port of the monitor on the sink, with a job started, and the clock's waits at zero.
struct MonitorOnSink {
  MonitorOnSink() {
    host::SetClockScale(host::kInstantClock);
    host::InstallUser(&user);
    cardmonitor::InitializeMonitor(nullptr, &table);
    std::u16string port = u"USB001";
    HANDLE handle = nullptr;
    table.pfnOpenPortEx(port.data(), nullptr, &handle, &lower);
    record = static_cast<cardmonitor::PortRecord*>(handle);
    record->flags |= cardmonitor::kPortStarted;
  }
  ~MonitorOnSink() {
    table.pfnClosePort(record);
    host::InstallUser(nullptr);
  }
  // Offers the stream as the spooler does: the rest again after every call.
  void PassThrough(std::string& stream) {
    std::size_t position = 0;
    while (position < stream.size()) {
      DWORD taken = 0;
      DWORD offered = static_cast<DWORD>(std::min<std::size_t>(16384, stream.size() - position));
      table.pfnWritePort(record, reinterpret_cast<BYTE*>(stream.data() + position), offered, &taken);
      position += taken;
    }
  }

  host::ScriptedUser user;
  MONITOR table{};
  MONITOR lower = SinkTable();
  cardmonitor::PortRecord* record = nullptr;
};

void BM_MonitorPassThrough(benchmark::State& state) {
  std::string stream = CardStream(static_cast<int>(state.range(0)));
  gSink.assign(1 << 20, 0);
  MonitorOnSink monitor;
  for (auto _ : state) {
    monitor.PassThrough(stream);
    benchmark::DoNotOptimize(gSink.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
}
// 0: the test card (escape pairs everywhere), 1: a photo card, 2: the test card's commands alone.
BENCHMARK(BM_MonitorPassThrough)->Arg(0)->Arg(1)->Arg(2);

// The lengths of the port writes that carry the stream, in order: one per command, one per data stretch.
std::vector<std::size_t> MonitorChunks(std::string stream) {
  std::vector<std::size_t> chunks;
  gSink.assign(1 << 20, 0);
  {
    MonitorOnSink monitor;
    gChunks = &chunks;
    monitor.PassThrough(stream);
    gChunks = nullptr;
  }
  std::size_t total = 0;
  for (std::size_t n : chunks) total += n;
  if (total != stream.size()) chunks.assign(1, stream.size());  // never: the monitor passes every byte
  return chunks;
}

// The same bytes copied in the same pieces as the monitor writes them, into the same sink: the floor the
// monitor is measured against.
void BM_PlainCopy(benchmark::State& state) {
  std::string stream = CardStream(static_cast<int>(state.range(0)));
  const std::vector<std::size_t> chunks = MonitorChunks(stream);
  gSink.assign(1 << 20, 0);
  for (auto _ : state) {
    std::size_t position = 0;
    for (std::size_t n : chunks) {
      if (gSinkAt + n > gSink.size()) gSinkAt = 0;
      std::memcpy(gSink.data() + gSinkAt, stream.data() + position, n);
      gSinkAt += n;
      position += n;
    }
    benchmark::DoNotOptimize(gSink.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
  state.counters["writes"] = static_cast<double>(chunks.size());
}
BENCHMARK(BM_PlainCopy)->Arg(0)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
