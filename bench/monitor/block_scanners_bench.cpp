// The one-bit block scanner alone over the escape-dense test card's data, in the writes the parser offers,
// walked byte by byte (0), on the bitmap (1) and on the bitmap marked with AVX-512 (2), the same two with three
// walks on the bitmap (3, 4), four walks on the units gathered (5), beside a memory pass of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "monitor/block_scanners.h"
#include "monitor/port_record.h"
#include "tests/monitor/test_streams.h"

namespace {

void BM_ScanMonoCompressed(benchmark::State& state) {
  const std::string data = monitortest::MonoDataCompressed();
  const auto* bytes = reinterpret_cast<const BYTE*>(data.data());
  const auto form = static_cast<cardmonitor::GroupWalk>(state.range(0));
  if (!cardmonitor::GroupWalkAvailable(form)) state.SkipWithError("this processor lacks what the form needs");
  for (auto _ : state) {
    cardmonitor::StreamState s{};
    s.dataMode = cardmonitor::kMonoData;
    DWORD at = 0;
    while (at < data.size() && s.dataMode == cardmonitor::kMonoData) {
      const DWORD offered = std::min<DWORD>(cardmonitor::kMaxBytesPerWrite, static_cast<DWORD>(data.size()) - at);
      at += cardmonitor::ScanMonoCompressed(s, bytes + at, offered, form);
    }
    benchmark::DoNotOptimize(at);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_ScanMonoCompressed)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Arg(5);

// The colour scanner over a panel of the test card in the writes the parser offers, in the widest form the
// processor has.
void BM_ScanColourCompressed(benchmark::State& state) {
  const std::string data = monitortest::ColourDataCompressed();
  const auto* bytes = reinterpret_cast<const BYTE*>(data.data());
  for (auto _ : state) {
    cardmonitor::StreamState s{};
    s.dataMode = cardmonitor::kColourData;
    DWORD at = 0;
    while (at < data.size() && s.dataMode == cardmonitor::kColourData) {
      const DWORD offered = std::min<DWORD>(cardmonitor::kMaxBytesPerWrite, static_cast<DWORD>(data.size()) - at);
      at += cardmonitor::ScanColourCompressed(s, bytes + at, offered);
    }
    benchmark::DoNotOptimize(at);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_ScanColourCompressed);

// Every byte read once: the floor of any scan.
void BM_MemoryPassOfMonoData(benchmark::State& state) {
  const std::string data = monitortest::MonoDataCompressed();
  for (auto _ : state) {
    std::uint64_t sum = 0;
    for (std::size_t k = 0; k + 8 <= data.size(); k += 8) {
      std::uint64_t word;
      std::memcpy(&word, data.data() + k, sizeof word);
      sum += word;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_MemoryPassOfMonoData);

}  // namespace
