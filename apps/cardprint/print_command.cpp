// cardprint print and cardprint stream.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "box_answering.h"
#include "commands.h"
#include "common/text_encoding.h"
#include "font_check.h"
#include "host/clock.h"
#include "host/spooler.h"
#include "host/user.h"
#include "job_building.h"
#include "job_submission.h"
#include "printer_connection.h"
#include "stored_settings.h"
#include "system_root_choice.h"
#include "virtual_printer_access.h"
#include "win/spooler.h"

namespace cardprint {
namespace {

int Fail(const std::string& message, int status = kExitFailure) {
  std::fprintf(stderr, "cardprint: %s\n", message.c_str());
  return status;
}

// Root, printer, record and plan: everything both commands do before the job is drawn.
int PrepareJob(const CommonOptions& common, const JobOptions& job, PrinterConnection* printer,
               card::CardDevmode* record, JobPlan* plan) {
  std::string error;
  if (!OpenSystemRoot(common.root, &error)) return Fail(error);
  if (!printer->Open(job.printer, &error)) return Fail(error);
  if (!JobStartRecord(*printer, record, &error)) return Fail(error);
  if (!BuildJob(job, record, plan, &error)) return Fail(error, kExitUsage);
  for (const std::string& note : FontSubstitutions(plan->documents))
    std::fprintf(stderr, "cardprint: note: %s\n", note.c_str());
  for (const std::string& change : plan->ruleChanges)
    std::fprintf(stderr, "cardprint: note: settings rules changed %s\n", change.c_str());
  return kExitOk;
}

// The job's status as the progress line tells it.
std::string JobActivity(const PrinterConnection& printer, DWORD jobId, DWORD* pagesPrinted) {
  DWORD needed = 0;
  GetJobW(printer.handle(), jobId, 1, nullptr, 0, &needed);
  if (needed == 0) return "finishing";
  std::vector<BYTE> buffer(needed);
  if (!GetJobW(printer.handle(), jobId, 1, buffer.data(), needed, &needed)) return "finishing";
  const auto* info = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
  *pagesPrinted = info->PagesPrinted;
  if (info->pStatus != nullptr && info->pStatus[0] != 0) return card::Utf16ToUtf8(info->pStatus);
  const DWORD s = info->Status;
  if (s & JOB_STATUS_USER_INTERVENTION) return "waiting for the printer";
  if (s & (JOB_STATUS_ERROR | JOB_STATUS_PAPEROUT | JOB_STATUS_OFFLINE)) return "printer error";
  if (s & JOB_STATUS_DELETING) return "cancelling";
  if (s & JOB_STATUS_PAUSED) return "paused";
  if (s & JOB_STATUS_PRINTING) return "printing";
  if (s & JOB_STATUS_SPOOLING) return "spooling";
  return "queued";
}

// Waits until the job has left the printer. A job that shows no change for a while, with no message
// box open, is stuck (a port that cannot be opened is retried for ever): it is deleted and false
// returned. Both clocks must agree on "a while", so a sped-up platform clock does not mistake slow
// drawing for a stall.
bool WaitForJobToLeave(const PrinterConnection& printer, DWORD jobId, int cards, int sidesPerCard, bool progress,
                       const BoxAnswerer& answerer) {
  constexpr double kStallPlatformMs = 120000;
  constexpr auto kStallReal = std::chrono::seconds(5);
  std::string lastLine, lastActivity;
  DWORD lastPages = 0;
  double changedAt = host::PlatformTimeMs();
  auto changedReal = std::chrono::steady_clock::now();
  while (!host::WaitForJob(jobId, 150)) {
    DWORD pages = 0;
    const std::string activity = JobActivity(printer, jobId, &pages);
    if (activity != lastActivity || pages != lastPages || answerer.BoxOpen()) {
      lastActivity = activity;
      lastPages = pages;
      changedAt = host::PlatformTimeMs();
      changedReal = std::chrono::steady_clock::now();
    } else if (host::PlatformTimeMs() - changedAt > kStallPlatformMs &&
               std::chrono::steady_clock::now() - changedReal > kStallReal) {
      if (progress) std::fprintf(stderr, "\r\033[K");
      host::DeleteJob(jobId);
      host::WaitForJob(jobId, 5000);
      return false;
    }
    if (!progress || answerer.BoxOpen()) continue;
    const int card = std::min(cards, static_cast<int>(pages) / sidesPerCard + 1);
    const std::string line = "card " + std::to_string(card) + " of " + std::to_string(cards) + ": " + activity;
    if (line != lastLine) {
      std::fprintf(stderr, "\r\033[K%s", line.c_str());
      std::fflush(stderr);
      lastLine = line;
    }
  }
  if (progress && !lastLine.empty()) std::fprintf(stderr, "\r\033[K");
  return true;
}

}  // namespace

int RunPrint(const CommonOptions& common, const PrintOptions& options) {
  PrinterConnection printer;
  card::CardDevmode record{};
  JobPlan plan;
  // The root first: the spooler works on the root chosen when it starts, and must not touch another.
  std::string rootError;
  if (!OpenSystemRoot(common.root, &rootError)) return Fail(rootError);
  // The spooler runs from the start: the settings library asks the printer for its ribbon and encoder.
  struct SpoolerRun {
    bool started = host::StartSpooler();
    ~SpoolerRun() { host::StopSpooler(); }
  } spooler;
  if (!spooler.started) return Fail("the print spooler could not start");
  if (const int status = PrepareJob(common, options.job, &printer, &record, &plan); status != kExitOk) return status;

  std::string error;
  PrinterDevice device;
  if (!FindPrinterDevice(printer, &device, &error)) return Fail(error);
  const bool virtualPrinter = !device.stateDir.empty();
  const std::set<unsigned> cardsBefore = virtualPrinter ? CardFolders(device.stateDir) : std::set<unsigned>();

  const bool terminal = isatty(STDIN_FILENO) && isatty(STDERR_FILENO);
  OnError policy = options.onError;
  if (!options.onErrorGiven) policy = terminal ? OnError::Ask : OnError::Cancel;
  std::function<bool()> press;
  if (virtualPrinter)
    press = [] {
      std::string reply;
      return ControlPrinter("button", &reply);
    };
  BoxAnswerer answerer(policy, options.waitSeconds, press);
  host::User* previous = host::InstallUser(&answerer);
  struct Restore {
    host::User* user;
    ~Restore() { host::InstallUser(user); }
  } restore{previous};

  DWORD jobId = 0;
  if (!SubmitJob(printer, record, plan, &jobId, &error)) {
    // A printer error at the job's start, answered by cancelling, deletes the job before its first page.
    if (answerer.CancelledJob())
      return Fail("the job was cancelled at a printer error: " + answerer.LastBoxText(), kExitCancelled);
    return Fail(error);
  }
  const int cards = CardCount(plan) * std::max<int>(1, record.dm.dmCopies);
  if (!WaitForJobToLeave(printer, jobId, cards, plan.sidesPerCard, terminal && !options.quiet, answerer))
    return Fail("the printer does not take the job (port " + device.port + ", " + device.device +
                "); the job was deleted");

  const CardResult result = virtualPrinter ? NewCards(device.stateDir, cardsBefore) : CardResult{};
  if (answerer.CancelledJob()) {
    std::fprintf(stderr, "cardprint: the job was cancelled at a printer error: %s\n", answerer.LastBoxText().c_str());
    if (virtualPrinter) std::printf("cards printed: %u of %d\n", result.finished, cards);
    for (const std::string& path : result.pictures) std::printf("%s\n", path.c_str());
    return kExitCancelled;
  }
  if (virtualPrinter) {
    std::printf("cards printed: %u of %d on %s (job %u)\n", result.finished, cards, printer.name().c_str(), jobId);
    for (const std::string& path : result.pictures) std::printf("%s\n", path.c_str());
    if (result.finished < static_cast<unsigned>(cards)) return Fail("not every card was printed");
  } else {
    std::printf("cards sent: %d to %s (job %u, port %s, %s)\n", cards, printer.name().c_str(), jobId,
                device.port.c_str(), device.device.empty() ? "unbound" : device.device.c_str());
  }
  return kExitOk;
}

int RunStream(const CommonOptions& common, const StreamOptions& options) {
  PrinterConnection printer;
  card::CardDevmode record{};
  JobPlan plan;
  if (const int status = PrepareJob(common, options.job, &printer, &record, &plan); status != kExitOk) return status;
  std::string error;
  // Without the spooler running nothing is despooled: the job stays in the queue as the renderer wrote it.
  host::StopSpooler();
  DWORD jobId = 0;
  if (!SubmitJob(printer, record, plan, &jobId, &error)) return Fail(error);
  std::vector<std::uint8_t> bytes;
  const bool read = host::SpoolBytes(jobId, &bytes);
  host::DeleteJob(jobId);
  if (!read) return Fail("the spooled job could not be read back");
  std::ofstream out(options.output, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) return Fail(options.output + ": cannot write the job stream");
  std::printf("%s: %zu bytes, %d card%s\n", options.output.c_str(), bytes.size(), CardCount(plan),
              CardCount(plan) == 1 ? "" : "s");
  return kExitOk;
}

}  // namespace cardprint
