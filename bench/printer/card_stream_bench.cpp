// Reading one full four-panel card (yellow, magenta, cyan in format 30, black in format 12),
// beside a plain memory pass over the same bytes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <random>

#include "virtual_printer/card.h"
#include "virtual_printer/printer.h"
#include "virtual_printer/stream_reader.h"
#include "wire.h"

namespace {

using vptest::Cmd;

// A photo-like side: smooth gradients with a dither, as the colour preparation leaves them.
const std::string& CardStream() {
  // Built on the first call and kept, so the benchmarks share one stream; they fetch it before
  // their loops, which keeps the encoding out of the timing.
  static const std::string stream = [] {
    std::mt19937 random(7);
    const auto panel = [&random](int shift) {
      return vptest::DyeValues([&random, shift](int x, int y) {
        // A ramp of levels 0 to 15 across the 1024 columns, moved by 200 columns per panel and
        // wrapped: at x = 0, shift 1 gives 200 * 15 / 1023 = 2.
        const int level = ((x + shift * 200) % 1024) * 15 / 1023;
        // Level 7 becomes 15 or 17 by the random bit, and one less on rows 0, 97, 194 and so on,
        // so neighbouring dots often differ.
        return static_cast<std::uint8_t>(2 * (level + static_cast<int>(random() % 2)) + 1 > 31
                                             ? 31
                                             : 2 * (level + static_cast<int>(random() % 2)) + 1 - (y % 97 == 0));
      });
    };
    // Tiles of 40 x 20 dots, one in three set along diagonals and only below row 400: at y = 420,
    // x = 0 gives 0 + 21, which divides by three.
    const auto black = vptest::MonoBytes([](int x, int y) { return (x / 40 + y / 20) % 3 == 0 && y > 400; });
    return Cmd("MASTER") + Cmd("JOB 0") + Cmd("SXY 1") + vptest::DyeBlock(0, 30, vptest::Rle30(panel(0))) +
           Cmd("IS 0") + vptest::DyeBlock(1, 30, vptest::Rle30(panel(1))) + Cmd("IS 1") +
           vptest::DyeBlock(2, 30, vptest::Rle30(panel(2))) + Cmd("IS 2") +
           vptest::BlackBlock(12, vptest::Mono12(black)) + Cmd("I 10") + Cmd("vF") + Cmd("IV 30") + Cmd("MO");
  }();
  return stream;
}

// Keeps nothing of what the reader reports, so the time measured is close to the reader's own; the
// count of non-empty images gives the loop a result to hold on to.
struct Discard : vprinter::StreamSink {
  std::size_t images = 0;
  void OnCommand(const std::string&) override {}
  void OnImage(vprinter::ImageBlock&& block) override { images += block.image.size() > 0; }
  void OnFirmware(std::size_t, bool, bool) override {}
  void OnAnomaly(const std::string&) override {}
};

void BM_DecodeCardStream(benchmark::State& state) {
  const std::string& stream = CardStream();
  for (auto _ : state) {
    vprinter::StreamReader reader;
    Discard sink;
    // The 4096-byte pieces ignore where commands and image blocks end, so the reader has to carry
    // both across calls.
    for (std::size_t at = 0; at < stream.size(); at += 4096) {
      reader.Feed(reinterpret_cast<const std::uint8_t*>(stream.data()) + at,
                  std::min<std::size_t>(4096, stream.size() - at), sink);
    }
    benchmark::DoNotOptimize(sink.images);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_DecodeCardStream)->Unit(benchmark::kMillisecond);

void BM_PrintCardStreamInMemory(benchmark::State& state) {
  const std::string& stream = CardStream();
  vprinter::VirtualPrinter printer(vprinter::PrinterOptions{});
  for (auto _ : state) {
    std::size_t taken = 0;
    // Moves on by what the printer took, not by what was offered, so the rest is offered again;
    // each call has to take at least one byte for the loop to end.
    for (std::size_t at = 0; at < stream.size(); at += taken) {
      printer.Write(reinterpret_cast<const std::uint8_t*>(stream.data()) + at,
                    std::min<std::size_t>(4096, stream.size() - at), &taken);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_PrintCardStreamInMemory)->Unit(benchmark::kMillisecond);

void BM_MemoryPassSameBytes(benchmark::State& state) {
  const std::string& stream = CardStream();
  std::string copy(stream.size(), '\0');
  for (auto _ : state) {
    std::memcpy(copy.data(), stream.data(), stream.size());
    unsigned sum = 0;
    // Reads the copy back, so the pass covers a write and a read of each byte, and the sum keeps
    // the compiler from dropping either.
    for (unsigned char c : copy) sum += c;
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_MemoryPassSameBytes)->Unit(benchmark::kMillisecond);

// The files of the card above: composite only (the default), or with a picture of every panel.
void BM_WriteCardFiles(benchmark::State& state) {
  const std::string& stream = CardStream();
  vprinter::VirtualPrinter printer(vprinter::PrinterOptions{});
  printer.Send(stream);
  const std::optional<vprinter::PrintedCard> card = printer.LastCard();
  if (!card) {
    state.SkipWithError("the stream printed no card");
    return;
  }
  // The process id keeps two runs at once out of each other's directory.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("card_files_bench." + std::to_string(getpid()));
  const bool panels = state.range(0) != 0;
  for (auto _ : state) {
    std::string error;
    if (!vprinter::WriteCardFiles(*card, dir.string(), panels, &error)) {
      state.SkipWithError(error.c_str());
      // Leaves the loop, not the function, so the directory is still removed below.
      break;
    }
  }
  std::error_code code;
  std::filesystem::remove_all(dir, code);
  // Counts the composite's bytes in both cases, so with panels on, the extra pictures add time but
  // no bytes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * vprinter::kCardDots * 3));
}
BENCHMARK(BM_WriteCardFiles)->ArgName("panels")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A plain memory pass over the composite's bytes.
void BM_MemoryPassComposite(benchmark::State& state) {
  std::vector<std::uint8_t> from(vprinter::kCardDots * 3, 7), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * from.size()));
}
BENCHMARK(BM_MemoryPassComposite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
