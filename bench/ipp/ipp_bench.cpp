// Cards per second through the printer application: a PNG submitted over IPP (Print-Job on a loopback
// connection) until its card picture is on the virtual printer, with the platform clock of the server sped
// up. One job after the other (each waited for) and a queue of jobs submitted at once. Beside them, the
// IPP round trip alone (Get-Printer-Attributes), the floor no job goes below.
#include <benchmark/benchmark.h>
#include <cups/cups.h>

#include <cstdio>
#include <memory>
#include <string>

#include "ipp_servers.h"

namespace {

using ipptest::IppServer;
using ipptest::TempDir;

// Fixed counts keep a run bounded: the printer keeps a picture of every card (about 1 MB each).
constexpr int kQueuedJobs = 8;
constexpr int kRepetitions = 5;
constexpr int kCardTimeoutSeconds = 60;

bool gFailed = false;

struct Server {
  TempDir dir;
  std::unique_ptr<IppServer> server;
  http_t* http = nullptr;
  std::string resource = "/ipp/print/card";
  std::string uri;
  std::size_t cards = 0;

  bool Start() {
    server = std::make_unique<IppServer>(dir.path());
    std::string output;
    if (!server->ok() || !server->AddPrinter("card", "sim:", &output)) {
      std::fprintf(stderr, "ipp_bench: the server did not start: %s\n", output.c_str());
      return false;
    }
    uri = server->PrinterUri("card");
    http = httpConnect2("localhost", server->port(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 30000, nullptr);
    return http != nullptr;
  }
  ~Server() {
    if (http != nullptr) httpClose(http);
  }

  bool Submit() {
    ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, "image/png");
    const std::string photo = (ipptest::ExamplesDir() / "photo.png").string();
    ipp_t* response = cupsDoFileRequest(http, request, resource.c_str(), photo.c_str());
    const bool ok = response != nullptr && ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING;
    ippDelete(response);
    return ok;
  }

  bool WaitForCards(std::size_t more) {
    cards += more;
    return ipptest::WaitForCards(server->OwnCardsDir(), cards, kCardTimeoutSeconds);
  }
};

Server* TheServer() {
  static Server* server = [] {
    auto* s = new Server;
    if (!s->Start()) gFailed = true;
    return s;
  }();
  return server;
}

void BM_IppRoundTrip(benchmark::State& state) {
  Server* s = TheServer();
  for (auto _ : state) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, s->uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-state");
    ipp_t* response = cupsDoRequest(s->http, request, s->resource.c_str());
    if (response == nullptr) gFailed = true;
    ippDelete(response);
  }
}

void BM_CardOneJobAtATime(benchmark::State& state) {
  Server* s = TheServer();
  for (auto _ : state) {
    if (!s->Submit() || !s->WaitForCards(1)) {
      gFailed = true;
      state.SkipWithError("a card did not print");
      break;
    }
  }
  state.counters["cards_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                          benchmark::Counter::kIsRate);
}

void BM_CardsQueued(benchmark::State& state) {
  Server* s = TheServer();
  for (auto _ : state) {
    bool ok = true;
    for (int i = 0; i < kQueuedJobs && ok; ++i) ok = s->Submit();
    if (!ok || !s->WaitForCards(kQueuedJobs)) {
      gFailed = true;
      state.SkipWithError("the queued cards did not all print");
      break;
    }
  }
  state.counters["cards_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()) * kQueuedJobs,
                                                          benchmark::Counter::kIsRate);
}

BENCHMARK(BM_IppRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CardOneJobAtATime)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8)
    ->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_CardsQueued)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)
    ->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete TheServer();
  return gFailed ? 1 : 0;
}
