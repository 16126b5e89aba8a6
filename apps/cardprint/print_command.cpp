// cardprint print and cardprint stream.
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "box_answering.h"
#include "commands.h"
#include "common/printer_commands.h"
#include "common/ribbon_tables.h"
#include "common/text_encoding.h"
#include "font_check.h"
#include "host/clock.h"
#include "host/spooler.h"
#include "host/user.h"
#include "interruption.h"
#include "job_building.h"
#include "job_stall.h"
#include "job_submission.h"
#include "message_text.h"
#include "printer_connection.h"
#include "printer_requests.h"
#include "ribbon_information.h"
#include "stored_settings.h"
#include "stream_decoding.h"
#include "system_root_choice.h"
#include "text_measuring.h"
#include "virtual_printer_access.h"
#include "waiting_note.h"
#include "win/spooler.h"

namespace cardprint {
namespace {

int Fail(const std::string& message, int status = kExitFailure) {
  std::fprintf(stderr, "cardprint: %s\n", message.c_str());
  return status;
}

// "port USB009 (sim:unix:/run/vp.sock)": where the spooler sends the printer's jobs.
std::string PortText(const PrinterDevice& device) {
  return "port " + device.port + " (" + (device.device.empty() ? "no device" : device.device) + ")";
}

// Why a job refused for want of a magnetic encoder is the printer's doing: the printer, in an error or
// silent, did not say whether it has one, and the job would build with one. "" when that is not so: the
// printer said "no", or the job fails for another reason.
std::string EncoderUnanswered(const PrinterConnection& printer, const JobOptions& job, const card::CardDevmode& record) {
  if (record.settings.encoder.present != 0 || record.settings.manualRibbon != 0) return "";
  std::string answer, error;
  const bool answered = SendRequest(printer, std::string(card::cmd::kEncoderQuery), &answer, &error);
  if (answered && !answer.empty() && answer.back() == card::kAck) return "";  // a clear answer, "0" among them
  card::CardDevmode withEncoder = record;
  withEncoder.settings.encoder.present = 1;
  JobPlan plan;
  std::string buildError;
  if (!BuildJob(job, GdiTextMeasurer(), &withEncoder, &plan, &buildError)) return "";
  PrinterDevice device;
  std::string deviceError;
  const bool known = FindPrinterDevice(printer, &device, &deviceError);
  if (known && device.IsFile())
    return "a printer on a file port cannot tell whether it has a magnetic encoder, which the magnetic data needs: "
           "say so with --set encoder.present=1 (nor its ribbon: --set manualRibbon=N)";
  if (!answered)
    return "the printer cannot be reached" + (known ? " on " + PortText(device) : std::string()) + " (" + error +
           "), so it cannot tell whether it has a magnetic encoder, which the magnetic data needs";
  std::string why = OneLine(answer);
  while (!why.empty() && static_cast<unsigned char>(why.back()) < 0x20) why.pop_back();
  return "the printer did not answer whether it has a magnetic encoder, which the magnetic data needs (" +
         (why.empty() ? std::string("no answer") : why) + "); clear the printer's error and print again";
}

// Root, printer, record and plan: everything both commands do before the job is drawn.
int PrepareJob(const CommonOptions& common, const JobOptions& job, PrinterConnection* printer,
               card::CardDevmode* record, JobPlan* plan) {
  std::string error;
  if (!OpenSystemRoot(common.root, &error)) return Fail(error);
  if (!printer->Open(job.printer, &error)) return Fail(error);
  if (!JobStartRecord(*printer, record, &error)) return Fail(error);
  if (!BuildJob(job, GdiTextMeasurer(), record, plan, &error)) {
    if (const std::string why = EncoderUnanswered(*printer, job, *record); !why.empty()) return Fail(why);
    return Fail(error, kExitUsage);
  }
  for (const std::string& note : FontSubstitutions(plan->documents))
    std::fprintf(stderr, "cardprint: note: %s\n", note.c_str());
  for (const std::string& change : plan->ruleChanges)
    std::fprintf(stderr, "cardprint: note: settings rules changed %s\n", change.c_str());
  for (const std::string& warning : plan->warnings) std::fprintf(stderr, "cardprint: warning: %s\n", warning.c_str());
  return kExitOk;
}

// Why the first page could not start when no job start happened at the printer: the renderer had no
// ribbon information because the port never started the job.
std::string NoJobStartText(const PrinterDevice& device) {
  if (RibbonInformationBlocked())
    return "the printer's ribbon is not known: " + RibbonInformationPath() +
           " is no regular file, so the printer's answer cannot be kept there; remove it, or choose a ribbon with "
           "--set manualRibbon=N";
  if (device.IsFile()) {
    std::string choices;
    for (WORD n = 1; n <= 10; ++n)
      choices += (n > 1 ? ", " : "") + std::to_string(n) + " " +
                 std::string(card::RibbonTypeName(card::RibbonTypeOfManual(n)));
    return "a printer on a file port cannot tell its ribbon: choose one with --set manualRibbon=N (" + choices + ")";
  }
  return "the printer cannot be reached: " + PortText(device) + " does not start the job";
}

// The monitor took the error's box away and cancelled the job: the printer stopped answering.
std::string UnreachableDuringError(const BoxAnswerer& answerer) {
  return "the printer could no longer be asked during a printer error (switched off or unplugged); the job was "
         "cancelled: " + OneLine(answerer.LastBoxText());
}

// The spooler for the length of a command; stopping it ends the despool threads and closes the ports.
struct SpoolerRun {
  bool started = host::StartSpooler();
  ~SpoolerRun() {
    if (started) host::StopSpooler();
  }
  void Stop() {
    if (started) host::StopSpooler();
    started = false;
  }
};

// Installs a box answerer for the length of a command.
struct UserInstalled {
  explicit UserInstalled(host::User* user) : previous(host::InstallUser(user)) {}
  ~UserInstalled() { host::InstallUser(previous); }
  host::User* previous;
};

// A person at a terminal answers, unless told otherwise; without one, printer errors cancel.
OnError Policy(const ErrorAnswers& answers, bool terminal) {
  if (answers.onErrorGiven) return answers.onError;
  return terminal ? OnError::Ask : OnError::Cancel;
}

// The printer's button, when the device is a virtual printer this process can reach.
std::function<bool()> ButtonOf(const PrinterDevice& device) {
  if (!device.IsVirtual()) return {};
  return [device] {
    std::string reply;
    return ControlPrinter(device, "button", &reply);
  };
}

// Cards a served virtual printer has put out since it started; -1 when it does not say.
// Cards that left a virtual printer since it was opened; -1 for any other device.
long VirtualCardsOut(const PrinterDevice& device) {
  std::string reply;
  if (!device.IsVirtual() || !ControlPrinter(device, "cards", &reply)) return -1;
  char* end = nullptr;
  const long count = std::strtol(reply.c_str(), &end, 10);
  return end != reply.c_str() ? count : -1;
}

long ServedCardsOut(const PrinterDevice& device) { return device.socket.empty() ? -1 : VirtualCardsOut(device); }

// The job's status as the progress line tells it.
std::string JobActivity(const PrinterConnection& printer, DWORD jobId, DWORD* pagesPrinted, DWORD* status) {
  DWORD needed = 0;
  GetJobW(printer.handle(), jobId, 1, nullptr, 0, &needed);
  if (needed == 0) return "finishing";
  std::vector<BYTE> buffer(needed);
  if (!GetJobW(printer.handle(), jobId, 1, buffer.data(), needed, &needed)) return "finishing";
  const auto* info = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
  *pagesPrinted = info->PagesPrinted;
  *status = info->Status;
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

// Bytes of the job its port has taken so far; 0 once the job has gone.
std::uint64_t BytesPrinted(DWORD jobId) {
  for (const host::JobEntry& job : host::ListJobs())
    if (job.id == jobId) return job.bytesPrinted;
  return 0;
}

// Waits until the job has left the printer. A job whose port takes nothing for a while, with no message
// box open (no printer error being supervised), is stuck (a port that cannot be opened is retried for
// ever): it is deleted and false returned. Both clocks must agree on "a while" (see StallWatch), so a
// sped-up platform clock does not mistake a slow printer for a stall. A long batch moves all along, so it
// is never cut. *deleted tells whether the job was seen being deleted (by an answer to a box, or from the
// queue).
bool WaitForJobToLeave(const PrinterConnection& printer, const PrinterDevice& device, DWORD jobId, int cards,
                       int sidesPerCard, bool progress, BoxAnswerer& answerer, bool* deleted) {
  std::string lastLine;
  int boxesSeen = answerer.BoxesShown();
  // A virtual printer's cards going out show the job moving too, while the port waits for the printer.
  JobLook first;
  first.bytesPrinted = BytesPrinted(jobId);
  first.cardsOut = VirtualCardsOut(device);
  StallWatch stall(first, host::PlatformTimeMs(), std::chrono::steady_clock::now(), host::ClockScale());
  bool cancelling = false;
  // Looked at once before waiting, so a job refused by its port and then deleted at once is told apart.
  DWORD lastStatus = 0, firstPages = 0;
  JobActivity(printer, jobId, &firstPages, &lastStatus);
  // A box the monitor took away: the next looks at the job tell whether it goes on or is being cancelled.
  int removalPending = 0, looksSinceRemoval = 0;
  while (!host::WaitForJob(jobId, 150)) {
    if (Interrupted() && !cancelling) {
      // The job is cancelled rather than left in the queue for the next program to print.
      cancelling = true;
      host::WakeUserWaits();
      if (progress) std::fprintf(stderr, "\r\033[K");
      std::fprintf(stderr, "cardprint: interrupted: cancelling job %u (Ctrl-C again ends at once)\n", jobId);
      lastLine.clear();
      host::DeleteJob(jobId);
      *deleted = true;
    }
    DWORD pages = 0, status = 0;
    const std::string activity = JobActivity(printer, jobId, &pages, &status);
    if (status & JOB_STATUS_DELETING) *deleted = true;
    lastStatus = status;
    if (const int removed = answerer.TakeRemovals(); removed > 0) {
      removalPending += removed;
      looksSinceRemoval = 0;
    } else if (removalPending > 0 && ((status & JOB_STATUS_DELETING) || ++looksSinceRemoval >= 2)) {
      if (progress) std::fprintf(stderr, "\r\033[K");
      answerer.TellRemoval((status & JOB_STATUS_DELETING) == 0);
      removalPending = 0;
      lastLine.clear();
    }
    const JobLook look{activity, pages, BytesPrinted(jobId), VirtualCardsOut(device), (status & JOB_STATUS_ERROR) != 0,
                       answerer.BoxOpen()};
    if (stall.Stuck(look, host::PlatformTimeMs(), std::chrono::steady_clock::now())) {
      if (progress) std::fprintf(stderr, "\r\033[K");
      host::DeleteJob(jobId);
      host::WaitForJob(jobId, 5000);
      return false;
    }
    if (!progress || answerer.BoxOpen()) continue;
    // A box wrote over the line: show it again even when it says the same.
    if (answerer.BoxesShown() != boxesSeen) {
      boxesSeen = answerer.BoxesShown();
      lastLine.clear();
    }
    const int card = std::min(cards, static_cast<int>(pages) / sidesPerCard + 1);
    const std::string line = "card " + std::to_string(card) + " of " + std::to_string(cards) + ": " + activity;
    if (line != lastLine) {
      std::fprintf(stderr, "\r\033[K%s", line.c_str());
      std::fflush(stderr);
      lastLine = line;
    }
  }
  if (progress && !lastLine.empty()) std::fprintf(stderr, "\r\033[K");
  // A job whose port kept refusing it cannot have been printed: it left the queue because it was deleted.
  if (lastStatus & JOB_STATUS_ERROR) *deleted = true;
  if (answerer.TakeRemovals() + removalPending > 0) answerer.TellRemoval(!*deleted);
  return true;
}

// Why the job could not be submitted.
int SubmitFailure(BoxAnswerer& answerer, const std::string& error, bool deletedWhileDrawn,
                  const card::CardDevmode& record, const PrinterDevice& device) {
  if (answerer.TakeRemovals() > 0) answerer.TellRemoval(false);
  // A printer error at the job's start, answered by cancelling, deletes the job before its first page.
  if (answerer.CancelledJob())
    return Fail("the job was cancelled at a printer error: " + OneLine(answerer.LastBoxText()), kExitCancelled);
  if (deletedWhileDrawn && answerer.LastBoxRemoved()) return Fail(UnreachableDuringError(answerer), kExitCancelled);
  if (deletedWhileDrawn || Interrupted()) return Fail(error, kExitCancelled);
  // No job start at the printer leaves the renderer without the ribbon information it needs.
  if (record.settings.manualRibbon == 0 && !RibbonInformationPresent()) return Fail(NoJobStartText(device));
  return Fail(error);
}

// A job the printer took, and what this process saw of the printer before it.
struct TakenJob {
  const PrinterConnection& printer;
  const PrinterDevice& device;
  DWORD jobId;
  int cards;
  bool deleted;
  const std::set<unsigned>& cardsBefore;  // card folders of an in-process virtual printer before the job
  long servedBefore;                      // cards a served virtual printer had put out before the job
  bool json;                              // the cards as JSON objects, one a line
};

// One line per card printed: {"card": 1, "of": 3, "job": 7, "printer": "...", "pictures": [...]}.
void PrintCardObjects(const TakenJob& job, const CardResult& result, long printed) {
  for (long card = 0; card < printed; ++card) {
    nlohmann::ordered_json pictures = nlohmann::ordered_json::array();
    if (static_cast<std::size_t>(card) < result.firstPicture.size()) {
      const std::size_t from = result.firstPicture[static_cast<std::size_t>(card)];
      const std::size_t to = static_cast<std::size_t>(card) + 1 < result.firstPicture.size()
                                 ? result.firstPicture[static_cast<std::size_t>(card) + 1]
                                 : result.pictures.size();
      for (std::size_t i = from; i < to; ++i) pictures.push_back(result.pictures[i]);
    }
    const nlohmann::ordered_json object = {{"card", card + 1},           {"of", job.cards},
                                           {"job", job.jobId},           {"printer", job.printer.name()},
                                           {"pictures", pictures}};
    std::printf("%s\n", object.dump().c_str());
  }
}

// The cards of the job as a virtual printer counts them; -1 when no virtual printer can count them.
long CardsPrinted(const TakenJob& job, CardResult* result, std::string* where) {
  const std::string jobText = " (job " + std::to_string(job.jobId);
  if (!job.device.stateDir.empty()) {
    *result = NewCards(job.device.stateDir, job.cardsBefore, job.jobId);
    // A port prints its jobs in turn, those of other programs too: their cards are not this job's.
    if (result->others > 0) {
      std::string jobs;
      for (const unsigned long other : result->otherJobs)
        jobs += (jobs.empty() ? (result->otherJobs.size() == 1 ? " (job " : " (jobs ") : ", ") + std::to_string(other);
      std::fprintf(stderr, "cardprint: note: the printer also printed %u card%s of other jobs meanwhile%s\n",
                   result->others, result->others == 1 ? "" : "s", jobs.empty() ? "" : (jobs + ")").c_str());
    }
    *where = " on " + job.printer.name() + jobText + ")";
    return result->finished;
  }
  const long servedAfter = ServedCardsOut(job.device);
  if (job.servedBefore < 0 || servedAfter < job.servedBefore) return -1;
  long printed = servedAfter - job.servedBefore;
  // The server also prints for other programs: anything beyond this job's cards is theirs.
  if (printed > job.cards) {
    std::fprintf(stderr, "cardprint: note: the printer also printed %ld card%s of other jobs meanwhile\n",
                 printed - job.cards, printed - job.cards == 1 ? "" : "s");
    printed = job.cards;
  }
  *where = " on " + job.printer.name() + jobText + ", virtual printer at " + job.device.socket + ")";
  return printed;
}

// What became of the cards decides; boxes and the queue only say why some were not printed.
int ReportOutcome(const TakenJob& job, const BoxAnswerer& answerer) {
  CardResult result;
  std::string where;
  const long printed = CardsPrinted(job, &result, &where);
  if (printed < 0 && !answerer.CancelledJob() && !job.deleted) {
    std::printf("cards sent: %d to %s (job %u, port %s, %s)\n", job.cards, job.printer.name().c_str(), job.jobId,
                job.device.port.c_str(), job.device.device.empty() ? "unbound" : job.device.device.c_str());
    return kExitOk;
  }
  if (printed >= 0 && job.json) {
    PrintCardObjects(job, result, printed);
    std::fprintf(stderr, "cardprint: cards printed: %ld of %d%s\n", printed, job.cards, where.c_str());
  } else if (printed >= 0) {
    std::printf("cards printed: %ld of %d%s\n", printed, job.cards, where.c_str());
  }
  if (result.rejected > 0)
    std::fprintf(stderr, "cardprint: note: %u card%s %s and dropped unfinished\n", result.rejected,
                 result.rejected == 1 ? " was" : "s were",
                 job.deleted && !answerer.LastBoxRemoved()
                     ? (Interrupted() ? "stopped when the job was cancelled" : "stopped when the job was deleted")
                     : "spoiled by a printer error or a restart");
  if (!job.json)
    for (const std::string& path : result.pictures) std::printf("%s\n", path.c_str());
  if (printed >= job.cards) {
    // An error met after the last card had left cancels nothing that was printed.
    if (answerer.CancelledJob() || job.deleted)
      std::fprintf(stderr, "cardprint: note: the job ended early, after all its cards were printed\n");
    return kExitOk;
  }
  if (answerer.CancelledJob())
    return Fail("the job was cancelled at a printer error: " + OneLine(answerer.LastBoxText()), kExitCancelled);
  const std::string jobText = "job " + std::to_string(job.jobId);
  if (job.deleted && Interrupted()) return Fail("interrupted: " + jobText + " was cancelled", kExitCancelled);
  if (job.deleted && answerer.LastBoxRemoved()) return Fail(UnreachableDuringError(answerer), kExitCancelled);
  if (job.deleted) {
    std::string why = jobText + " was deleted from the queue before it was printed to its end";
    if (answerer.BoxesShown() > 0) why += "; the printer's last message: " + OneLine(answerer.LastBoxText());
    return Fail(why, kExitCancelled);
  }
  return Fail("not every card was printed");
}

// A stream's job never starts at the printer; the renderer reads the ribbon the printer reported at the
// last job start, so when none has happened yet one is made to happen first.
int LearnTheRibbon(const PrinterConnection& printer, const ErrorAnswers& answers) {
  std::string error;
  PrinterDevice device;
  if (!FindPrinterDevice(printer, &device, &error)) return Fail(error);
  // A file cannot answer, and a job start would replace the output of its last job.
  if (device.IsFile()) return Fail(NoJobStartText(device));
  const bool terminal = isatty(STDIN_FILENO) && isatty(STDERR_FILENO);
  BoxAnswerer answerer(Policy(answers, terminal), answers.waitSeconds, ButtonOf(device));
  UserInstalled user(&answerer);
  std::fprintf(stderr, "cardprint: note: asking the printer for its ribbon (a job start on %s)\n",
               PortText(device).c_str());
  switch (RunJobStart(printer, [&answerer] { return answerer.CancelledJob(); }, &error)) {
    case JobStartResult::Done:
      return kExitOk;
    case JobStartResult::Cancelled:
      return Fail("the printer's ribbon is not known: its job start was cancelled at a printer error: " +
                      OneLine(answerer.LastBoxText()),
                  kExitCancelled);
    case JobStartResult::Unreachable:
      if (RibbonInformationBlocked()) return Fail(NoJobStartText(device));
      return Fail("the printer's ribbon is not known and " + NoJobStartText(device) +
                  "; make it reachable, or choose a ribbon with --set manualRibbon=N");
    case JobStartResult::Failed:
      break;
  }
  return Fail(error);
}

}  // namespace

int RunPrint(const CommonOptions& common, const PrintOptions& options) {
  PrinterConnection printer;
  card::CardDevmode record{};
  JobPlan plan;
  // The root first: the spooler works on the root chosen when it starts, and must not touch another.
  std::string rootError;
  if (!OpenSystemRootToWrite(common.root, &rootError)) return Fail(rootError);
  // The root's virtual printer's cards, looked at before the spooler starts: it takes up at once a job an
  // earlier program left in the queue, and the cards of that job are not this job's.
  const std::set<unsigned> rootCardsBefore = CardFolders(VirtualPrinterStateDir());
  // The spooler runs from the start: the settings library asks the printer for its ribbon and encoder.
  SpoolerRun spooler;
  if (!spooler.started) return Fail("the print spooler could not start");
  if (const int status = PrepareJob(common, options.job, &printer, &record, &plan); status != kExitOk) return status;
  CatchInterruptions();

  std::string error;
  PrinterDevice device;
  if (!FindPrinterDevice(printer, &device, &error)) return Fail(error);
  if (device.IsVirtual() && !common.clockScaleGiven) {
    host::SetClockScale(kVirtualClockScale);
    std::fprintf(stderr, "cardprint: note: a virtual printer: the clock runs %g times as fast (--clock-scale 1 for "
                 "real time)\n", kVirtualClockScale);
  }
  const std::set<unsigned> cardsBefore = device.stateDir.empty() ? std::set<unsigned>() : rootCardsBefore;
  const long servedBefore = ServedCardsOut(device);

  const bool terminal = isatty(STDIN_FILENO) && isatty(STDERR_FILENO);
  BoxAnswerer answerer(Policy(options.answers, terminal), options.answers.waitSeconds, ButtonOf(device));
  UserInstalled user(&answerer);
  // A box taken away is told once it is known whether the job goes on.
  answerer.WatchRemovals(true);

  DWORD jobId = 0;
  bool deletedWhileDrawn = false;
  WaitingNote waiting(terminal && !options.quiet);
  if (!SubmitJob(printer, record, plan, &jobId, &error, &deletedWhileDrawn))
    return SubmitFailure(answerer, error, deletedWhileDrawn, record, device);
  waiting.SetJob(jobId);
  const int cards = CardCount(plan) * std::max<int>(1, record.dm.dmCopies);
  bool deleted = false;
  if (!WaitForJobToLeave(printer, device, jobId, cards, plan.sidesPerCard, terminal && !options.quiet, answerer, &deleted))
    return Fail("the printer cannot be reached: " + PortText(device) + " does not take the job; the job was deleted");
  return ReportOutcome({printer, device, jobId, cards, deleted, cardsBefore, servedBefore, options.json}, answerer);
}

namespace {

// The spooled job into a file, a piece at a time: a batch of a thousand cards is a gigabyte.
std::optional<std::uint64_t> CopySpooledJob(DWORD jobId, const std::string& path, std::string* error) {
  constexpr std::size_t kPiece = 1 << 20;
  const bool toStdout = NamesStandardStream(path);
  const std::string where = toStdout ? "standard output" : path;
  std::FILE* out = toStdout ? stdout : std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    *error = where + ": cannot write the job stream";
    return std::nullopt;
  }
  std::uint64_t done = 0;
  std::vector<std::uint8_t> piece;
  bool written = true;
  for (;;) {
    if (!host::SpoolBytesAt(jobId, done, kPiece, &piece)) {
      if (!toStdout) std::fclose(out);
      *error = "the spooled job could not be read back";
      return std::nullopt;
    }
    if (piece.empty()) break;
    written = written && std::fwrite(piece.data(), 1, piece.size(), out) == piece.size();
    done += piece.size();
  }
  written = (toStdout ? std::fflush(out) : std::fclose(out)) == 0 && written;
  if (!written) {
    *error = where + ": cannot write the job stream";
    return std::nullopt;
  }
  return done;
}

}  // namespace

namespace {

// Spools the job as the renderer writes it and hands it to `use`, without printing it: the spooler stops
// before the job is drawn, so nothing is despooled, and the job leaves the queue once used.
int SpoolWithoutPrinting(const CommonOptions& common, const JobOptions& job, const ErrorAnswers& answers,
                         const std::function<int(DWORD jobId, const JobPlan& plan)>& use) {
  std::string error;
  if (!OpenSystemRootToWrite(common.root, &error)) return Fail(error);
  // As for print: the settings library asks the printer for its ribbon and encoder while the record is made.
  SpoolerRun spooler;
  if (!spooler.started) return Fail("the print spooler could not start");
  PrinterConnection printer;
  card::CardDevmode record{};
  JobPlan plan;
  if (const int status = PrepareJob(common, job, &printer, &record, &plan); status != kExitOk) return status;

  if (record.settings.manualRibbon == 0 && !RibbonInformationPresent()) {
    if (const int status = LearnTheRibbon(printer, answers); status != kExitOk) return status;
  }
  // Without the spooler running nothing is despooled: the job stays in the queue as the renderer wrote it.
  spooler.Stop();
  CatchInterruptions();
  DWORD jobId = 0;
  if (!SubmitJob(printer, record, plan, &jobId, &error)) return Fail(error, Interrupted() ? kExitCancelled : kExitFailure);
  const int status = use(jobId, plan);
  host::DeleteJob(jobId);
  return status;
}

}  // namespace

int RunStream(const CommonOptions& common, const StreamOptions& options) {
  return SpoolWithoutPrinting(common, options.job, options.answers, [&](DWORD jobId, const JobPlan& plan) {
    std::string error;
    const std::optional<std::uint64_t> written = CopySpooledJob(jobId, options.output, &error);
    const bool toStdout = NamesStandardStream(options.output);
    if (Interrupted()) {
      if (!toStdout) std::remove(options.output.c_str());
      return Fail("interrupted: no job stream written", kExitCancelled);
    }
    if (!written) {
      if (!toStdout) std::remove(options.output.c_str());
      return Fail(error);
    }
    // With the stream on standard output the summary goes to stderr, so the output is the stream alone.
    std::fprintf(toStdout ? stderr : stdout, "%s%s: %llu bytes, %d card%s\n", toStdout ? "cardprint: " : "",
                 toStdout ? "standard output" : options.output.c_str(), static_cast<unsigned long long>(*written),
                 CardCount(plan), CardCount(plan) == 1 ? "" : "s");
    return kExitOk;
  });
}

int RunPreview(const CommonOptions& common, const PreviewOptions& options) {
  std::string error;
  if (!DecodeFolderUsable(options.outDir, options.force, &error)) return Fail(error);
  return SpoolWithoutPrinting(common, options.job, options.answers, [&](DWORD jobId, const JobPlan&) {
    // The spooled job read back a piece at a time, as decode reads a stream file.
    std::uint64_t offset = 0;
    bool unread = false;
    std::vector<std::uint8_t> piece;
    const vprinter::StreamSource source = [&](std::uint8_t* buffer, std::size_t capacity) -> std::size_t {
      if (!host::SpoolBytesAt(jobId, offset, capacity, &piece)) {
        unread = true;
        return 0;
      }
      std::copy(piece.begin(), piece.end(), buffer);
      offset += piece.size();
      return piece.size();
    };
    DecodedCards decoded;
    const bool clean = DecodeIntoFolder(source, options.outDir, &decoded, &error);
    if (Interrupted()) return Fail("interrupted: the preview is not whole", kExitCancelled);
    if (unread) return Fail("the spooled job could not be read back");
    ShowDecoded("cards previewed (nothing printed)", decoded);
    if (!clean) return Fail("the job's stream did not read back whole: " + error);
    return kExitOk;
  });
}

}  // namespace cardprint
