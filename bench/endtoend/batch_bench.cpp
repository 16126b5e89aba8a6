// A CSV batch of staff badges through the cardprint program, run as a child process as a user runs it:
// `stream` into a file, and `print` onto the root's virtual printer with the clock sped up. Each run is
// timed and its peak memory read from the child's own usage, for two row counts each, so memory that
// stays flat whatever the count shows as equal peaks. Beside each run, in the same run, a memory pass of
// as many bytes as the batch's job stream has, and the peak of the same program putting out one card.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "child_spawn.h"

namespace {

namespace fs = std::filesystem;

// Stream: 1000 rows is the batch the figure is about; print puts every card through the paced protocol
// and keeps its pictures, so its counts stay small enough for a quick run.
constexpr int kStreamRows[] = {100, 1000};
constexpr int kPrintRows[] = {50, 200};
// As fast as the tests run the virtual printer: the pacing costs next to no real time.
constexpr const char* kClockScale = "1000";

bool gFailed = false;

struct ChildRun {
  bool ok = false;
  double seconds = 0;
  double peakRssMb = 0;
  std::string error;  // what it said on stderr when it failed
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The work folder of the run: the documents, the batches, one system root per command. Removed at the end.
class Work {
 public:
  Work() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/batch-bench.XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
  }
  ~Work() {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  Work(const Work&) = delete;
  Work& operator=(const Work&) = delete;
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
};

// cardprint --root ROOT --clock-scale ... ARGS, stdout to /dev/null, stderr kept; waited for.
ChildRun RunCardprint(const fs::path& root, const std::vector<std::string>& args, const fs::path& errPath) {
  std::vector<std::string> argv = {CARDPRINT_PROGRAM, "--root", root.string(), "--clock-scale", kClockScale};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildRun run;
  const auto start = std::chrono::steady_clock::now();
  int spawned = 0;
  const pid_t pid = test_support::SpawnWithFiles(std::move(argv), "/dev/null", "/dev/null", errPath.string(), &spawned);
  if (pid == 0) {
    run.error = std::string("cardprint could not start: ") + std::strerror(spawned);
    return run;
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) {
    run.error = "cardprint could not be waited for";
    return run;
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakRssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // Linux gives kilobytes
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!run.ok) run.error = "cardprint " + args[0] + " failed (status " + std::to_string(status) + "): " + ReadAll(errPath);
  return run;
}

// The staff badge, one card per row; names, numbers and dates differ from row to row.
void WriteBatch(const fs::path& path, int rows) {
  static const char* const kFirst[] = {"Ann", "Bo", "Cy", "Di", "Ed", "Flo", "Gus", "Hal", "Ivy", "Jo"};
  static const char* const kLast[] = {"Example", "Sample", "Placeholder", "Tester"};
  std::ofstream out(path, std::ios::binary);
  out << "name,role,id,expiry\n";
  char line[128];
  for (int i = 0; i < rows; ++i) {
    std::snprintf(line, sizeof line, "%s %s,Card Systems Engineer,%06d,%04d\n", kFirst[i % 10], kLast[i / 10 % 4],
                  4217 + i, 2800 + i % 100);
    out << line;
  }
}

// Seconds one pass takes copying `bytes` through a piece of 1 MiB, the best of a few passes.
double MemoryPassSeconds(std::uintmax_t bytes) {
  constexpr std::size_t kPiece = 1 << 20;
  std::vector<unsigned char> from(kPiece, 0x5a), to(kPiece);
  double best = 0;
  for (int pass = 0; pass < 5; ++pass) {
    const auto start = std::chrono::steady_clock::now();
    for (std::uintmax_t done = 0; done < bytes; done += kPiece) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uintmax_t>(kPiece, bytes - done));
      std::memcpy(to.data(), from.data(), n);
      benchmark::DoNotOptimize(to.data());
      benchmark::ClobberMemory();
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (pass == 0 || s < best) best = s;
  }
  return best;
}

enum class Command { Stream, Print };

struct Setup {
  fs::path dir;
  fs::path document;
  // The same command putting out a single card: the floor every peak stands on.
  double oneCardPeakRssMb[2] = {0, 0};
};

fs::path CsvOf(const Setup& setup, int rows) { return setup.dir / ("staff-" + std::to_string(rows) + ".csv"); }

void Skip(benchmark::State& state, const std::string& why) {
  gFailed = true;
  state.SkipWithError(why.c_str());
}

void Batch(benchmark::State& state, const Setup* setup, Command command) {
  const int rows = static_cast<int>(state.range(0));
  const fs::path csv = CsvOf(*setup, rows);
  const fs::path prn = setup->dir / ("batch-" + std::to_string(rows) + ".prn");
  const fs::path err = setup->dir / "stderr.txt";
  const fs::path root = setup->dir / (command == Command::Stream ? "root-stream" : "root-print");
  ChildRun run;
  for (auto _ : state) {
    run = command == Command::Stream
              ? RunCardprint(root, {"stream", "--data", csv.string(), setup->document.string(), "-o", prn.string()}, err)
              : RunCardprint(root, {"print", "-q", "--data", csv.string(), setup->document.string()}, err);
    if (!run.ok) {
      Skip(state, run.error);
      return;
    }
    state.SetIterationTime(run.seconds);
  }
  // Print sends the same job stream to the printer: made here, outside the timing, to size the pass.
  if (command == Command::Print) {
    const ChildRun made =
        RunCardprint(setup->dir / "root-stream", {"stream", "--data", csv.string(), setup->document.string(), "-o", prn.string()}, err);
    if (!made.ok) return Skip(state, made.error);
  }
  std::error_code ec;
  const std::uintmax_t bytes = fs::file_size(prn, ec);
  if (ec || bytes == 0) return Skip(state, "the batch's job stream was not written");
  const double passSeconds = MemoryPassSeconds(bytes);
  state.counters["seconds"] = run.seconds;
  state.counters["peak_rss_mb"] = run.peakRssMb;
  state.counters["one_card_peak_rss_mb"] = setup->oneCardPeakRssMb[static_cast<int>(command)];
  state.counters["cards"] = rows;
  state.counters["stream_bytes"] = static_cast<double>(bytes);
  state.counters["pass_ms"] = passSeconds * 1000.0;
  state.counters["x_pass"] = run.seconds / passSeconds;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Work work;
  if (work.dir().empty()) {
    std::fprintf(stderr, "batch_bench: no work folder could be made\n");
    return 1;
  }
  Setup setup;
  setup.dir = work.dir();
  setup.document = setup.dir / "staff-badge.json";
  std::error_code ec;
  for (const char* name : {"staff-badge.json", "photo.png"})
    fs::copy_file(fs::path(CARD_EXAMPLES_DIR) / name, setup.dir / name, ec);
  if (ec) {
    std::fprintf(stderr, "batch_bench: the staff badge could not be copied: %s\n", ec.message().c_str());
    return 1;
  }
  for (const int rows : kStreamRows) WriteBatch(CsvOf(setup, rows), rows);
  for (const int rows : kPrintRows) WriteBatch(CsvOf(setup, rows), rows);
  WriteBatch(CsvOf(setup, 1), 1);
  // The first job of a root asks the printer for its ribbon and sets up the queue: done once on each
  // root, outside the measurement.
  const fs::path one = CsvOf(setup, 1);
  const fs::path err = setup.dir / "stderr.txt";
  const ChildRun streamed = RunCardprint(setup.dir / "root-stream",
                                         {"stream", "--data", one.string(), setup.document.string(), "-o",
                                          (setup.dir / "one.prn").string()},
                                         err);
  const ChildRun printed =
      RunCardprint(setup.dir / "root-print", {"print", "-q", "--data", one.string(), setup.document.string()}, err);
  // A ribbon no run comes to the end of.
  const ChildRun refilled = RunCardprint(setup.dir / "root-print", {"printer", "set", "ribbon-remaining=1000000"}, err);
  for (const ChildRun* run : {&streamed, &printed, &refilled})
    if (!run->ok) {
      std::fprintf(stderr, "batch_bench: %s\n", run->error.c_str());
      return 1;
    }
  setup.oneCardPeakRssMb[static_cast<int>(Command::Stream)] = streamed.peakRssMb;
  setup.oneCardPeakRssMb[static_cast<int>(Command::Print)] = printed.peakRssMb;

  const std::pair<const char*, Command> commands[] = {{"StreamBatch", Command::Stream}, {"PrintBatch", Command::Print}};
  for (const auto& [name, command] : commands) {
    auto* b = benchmark::RegisterBenchmark(name, Batch, &setup, command)
                  ->ArgName("rows")
                  ->Unit(benchmark::kSecond)
                  ->UseManualTime()  // the child's wall time, from its start to its end
                  ->Iterations(1);
    for (const int rows : command == Command::Stream ? std::vector<int>(std::begin(kStreamRows), std::end(kStreamRows))
                                                     : std::vector<int>(std::begin(kPrintRows), std::end(kPrintRows)))
      b->Arg(rows);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return gFailed ? 1 : 0;
}
