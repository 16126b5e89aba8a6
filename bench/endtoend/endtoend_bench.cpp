// One card printed end to end in one process, with the platform clock sped up: cardprint's drawing through
// CreateDCW ... EndDoc, the engine and the renderer, the spooler, the language monitor's paced despooling,
// the port monitor and the in-process virtual printer, until the job has left the printer. Beside each
// case, a plain memory pass over as many bytes as its job stream has, so the ratio can be read from one run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "card_jobs.h"
#include "card_printing.h"
#include "host/clock.h"
#include "host/spooler.h"
#include "print_setup.h"

namespace {

using endtoend::CardJob;
using endtoend::CardKind;
using endtoend::PrintSetup;

// Fixed counts keep a run bounded, in time and in disk: the printer keeps a picture of every card (about
// 1 MB each, in the temporary root).
constexpr int kCardsPerRepetition = 8;
constexpr int kRepetitions = 9;
// Real time a card may take before the run is called stuck; a card needs well under a second.
constexpr unsigned kCardTimeoutMs = 60000;

struct Case {
  std::unique_ptr<CardJob> job;
  std::vector<std::uint8_t> stream;  // the job stream as the renderer spooled it
};

// A run whose cards did not all print must not end as a success.
bool gFailed = false;

bool Fail(const std::string& what) {
  std::fprintf(stderr, "endtoend_bench: %s\n", what.c_str());
  return false;
}

std::string NameOf(const CardJob& job) { return endtoend::CardKindName(job.kind); }

// Once, outside the timed loop: the card really leaves the printer, and no box asked anything.
bool CheckCardPrints(PrintSetup& setup, const CardJob& job) {
  const unsigned long before = setup.CardsOut();
  DWORD id = 0;
  std::string error;
  if (!endtoend::PrintCard(job, &id, &error)) return Fail(NameOf(job) + ": " + error);
  if (!endtoend::WaitUntilPrinted(kCardTimeoutMs))
    return Fail(NameOf(job) + ": job " + std::to_string(id) + " did not leave the printer");
  if (setup.CardsOut() != before + 1)
    return Fail(NameOf(job) + ": the printer put out " + std::to_string(setup.CardsOut() - before) + " cards, not 1");
  if (setup.user().BoxCount() != 0) return Fail(NameOf(job) + ": the printer showed a message box");
  // The colour panels on the front, and the back printed exactly when the job has one.
  const std::optional<vprinter::PrintedCard> card = setup.LastCard();
  if (!card || card->rejected) return Fail(NameOf(job) + ": the printer kept no finished card");
  const vprinter::Side& front = card->sides[0];
  for (const vprinter::Panel panel : {vprinter::Panel::Yellow, vprinter::Panel::Magenta, vprinter::Panel::Cyan})
    if (!front.Printed(panel)) return Fail(NameOf(job) + ": the front has no " + vprinter::PanelName(panel) + " panel");
  if (card->sides[1].Used() != (job.plan.sidesPerCard == 2))
    return Fail(NameOf(job) + ": the card's back is not as the job has it");
  return true;
}

// The job stream itself: spooled with despooling stopped, read back, then deleted unprinted.
bool CaptureStream(PrintSetup& setup, Case* c) {
  setup.StopDespooling();
  DWORD id = 0;
  std::string error;
  const bool spooled = endtoend::PrintCard(*c->job, &id, &error);
  const bool read = spooled && host::SpoolBytes(id, &c->stream);
  if (id != 0) host::DeleteJob(id);
  if (!setup.StartDespooling()) return Fail("the spooler could not start again");
  if (!spooled) return Fail(NameOf(*c->job) + ": " + error);
  if (!read || c->stream.empty()) return Fail(NameOf(*c->job) + ": the spooled job could not be read back");
  return endtoend::WaitUntilPrinted(kCardTimeoutMs) || Fail("the deleted job stayed in the queue");
}

// Platform milliseconds that every thread slept since the log was cleared: the protocol's pacing.
double SleptPlatformMs() {
  double total = 0;
  for (const host::SleepRecord& r : host::SleepLog())
    if (r.milliseconds != INFINITE) total += r.milliseconds;
  return total;
}

void Skip(benchmark::State& state, const std::string& why) {
  gFailed = true;
  state.SkipWithError(why.c_str());
}

void PrintCards(benchmark::State& state, PrintSetup* setup, const Case* c) {
  const unsigned long cardsBefore = setup->CardsOut();
  const std::size_t boxesBefore = setup->user().BoxCount();
  host::ClearSleepLog();
  for (auto _ : state) {
    DWORD id = 0;
    std::string error;
    if (!endtoend::PrintCard(*c->job, &id, &error)) {
      Skip(state, error);
      break;
    }
    if (!endtoend::WaitUntilJobPrinted(id, kCardTimeoutMs)) {
      Skip(state, "job " + std::to_string(id) + " did not leave the printer");
      break;
    }
  }
  const double sleptMs = SleptPlatformMs();
  if (setup->CardsOut() - cardsBefore != static_cast<unsigned long>(state.iterations()))
    Skip(state, "the printer did not put out one card per job");
  if (setup->user().BoxCount() != boxesBefore) Skip(state, "the printer showed a message box");
  const auto bytes = static_cast<int64_t>(c->stream.size());
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["stream_bytes"] = static_cast<double>(bytes);
  // What a real printer's pacing would add per card; the sped-up clock spends none of it.
  state.counters["paced_platform_ms"] = benchmark::Counter(sleptMs, benchmark::Counter::kAvgIterations);
}

// A plain copy of as many bytes as the job stream has: what moving the bytes alone costs.
void MemoryPass(benchmark::State& state, const Case* c) {
  std::vector<std::uint8_t> to(c->stream.size());
  for (auto _ : state) {
    std::memcpy(to.data(), c->stream.data(), c->stream.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(c->stream.size()));
  state.counters["stream_bytes"] = static_cast<double>(c->stream.size());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Everything the run made lives in the setup's temporary root, removed when it ends.
  PrintSetup setup;
  if (!setup.ok()) {
    Fail(setup.error());
    return 1;
  }
  std::vector<Case> cases;
  for (const CardKind kind : {CardKind::ColourCard, CardKind::Badge}) {
    Case c;
    std::string error;
    c.job = endtoend::MakeCardJob(kind, setup.rootPath(), &error);
    if (c.job == nullptr) {
      Fail(std::string(endtoend::CardKindName(kind)) + ": " + error);
      return 1;
    }
    if (!CheckCardPrints(setup, *c.job) || !CaptureStream(setup, &c)) return 1;
    cases.push_back(std::move(c));
  }
  for (const Case& c : cases) {
    const std::string name = NameOf(*c.job);
    benchmark::RegisterBenchmark(("PrintCard/" + name).c_str(), PrintCards, &setup, &c)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()  // the card is printed on the despool thread as much as on this one
        ->Iterations(kCardsPerRepetition)
        ->Repetitions(kRepetitions);
    benchmark::RegisterBenchmark(("MemoryPass/" + name).c_str(), MemoryPass, &c)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(kRepetitions);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return gFailed ? 1 : 0;
}
